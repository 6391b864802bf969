// The size of the page's script module as the build embeds it: the module that dist/index.html
// loads, raw and as gzip and Brotli would send it.
//   node size.mjs DIST_FOLDER
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, gzipSync, constants } from "node:zlib";

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error("usage: node size.mjs DIST_FOLDER");
  process.exit(2);
}
const page = readFileSync(join(dist, "index.html"), "utf8");
const modules = [...page.matchAll(/<script[^>]*type="module"[^>]*src="([^"]+)"/g)].map((match) => match[1]);
if (modules.length === 0) throw new Error(`no script module in ${dist}/index.html`);
const GOAL_KB = 100;
const BEFORE_KB = 229;
for (const module of modules) {
  const bytes = readFileSync(join(dist, module.replace(/^\//, "")));
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });
  const kb = (size) => `${(size / 1000).toFixed(1)} KB`;
  console.log(
    `${module}: ${kb(bytes.length)} (${bytes.length} bytes), gzip -9 ${kb(gzipSync(bytes, { level: 9 }).length)}, ` +
      `Brotli 11 ${kb(brotli.length)}`,
  );
  console.log(
    `against the goal of ${GOAL_KB} KB: ${(bytes.length / 1000 / GOAL_KB).toFixed(2)}; ` +
      `against the earlier interface's ${BEFORE_KB} KB: ${(bytes.length / 1000 / BEFORE_KB).toFixed(2)}`,
  );
}
