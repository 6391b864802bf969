import { defineConfig } from "vite";

export default defineConfig({
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    // The program embeds every file; inlining would only hide them in the script.
    assetsInlineLimit: 0,
  },
  server: { port: 1420, strictPort: true },
});
