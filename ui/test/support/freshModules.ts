import { vi } from "vitest";

// Stores restore themselves when their module is evaluated; a fresh module graph replays a page
// load against whatever local storage holds now.
export type Stores = Awaited<ReturnType<typeof loadStores>>;

export async function loadStores() {
  vi.resetModules();
  const [stores, downloadItem, downloadFolder, request] = await Promise.all([
    import("../../src/stores"),
    import("../../src/stores/downloadItem"),
    import("../../src/stores/downloadFolder"),
    import("../../src/api/request"),
  ]);
  return { ...stores, ...downloadItem, ...downloadFolder, requestHeaders: request.requestHeaders };
}
