import { beforeEach, describe, expect, it } from "vitest";
import type { DownloadItem } from "../../src/stores/downloadItem";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { loadStores, type Stores } from "../support/freshModules";
import { broadcast, recordingFile } from "../support/records";

let bridge: FakeBridge;
let stores: Stores;

beforeEach(async () => {
  localStorage.clear();
  bridge = installFakeBridge();
  stores = await loadStores();
});

function item(id: number, status: DownloadItem["status"], title = "T"): DownloadItem {
  return {
    id,
    title,
    url: "u",
    path: `/d/${id}`,
    quality: "hd",
    loadedBytes: 0,
    totalBytes: 0,
    status,
    speed: 0,
    timeLeft: 0,
  };
}

describe("DownloadsStore", () => {
  it("acts on every item with an id and finds the first", () => {
    const downloads = stores.downloadsStore.getState();
    downloads.add(item(1, "queued", "erste"));
    downloads.add(item(2, "queued"));
    downloads.add(item(1, "paused", "zweite"));

    downloads.update(1, { status: "running" });
    expect(stores.downloadsStore.getState().items.map((i) => i.status)).toEqual([
      "running",
      "queued",
      "running",
    ]);
    expect(stores.downloadsStore.getState().findDownload(1)?.title).toBe("erste");

    stores.downloadsStore.getState().remove(1);
    expect(stores.downloadsStore.getState().items.map((i) => i.id)).toEqual([2]);
  });

  it("sorts items into running, waiting and queued, in list order", () => {
    for (const added of [item(1, "paused"), item(2, "running"), item(3, "queued"), item(4, "paused")]) {
      stores.downloadsStore.getState().add(added);
    }
    const downloads = stores.downloadsStore.getState();
    expect(downloads.runningDownloads().map((i) => i.id)).toEqual([2]);
    expect(downloads.waitingDownloads().map((i) => i.id)).toEqual([1, 3, 4]);
    expect(downloads.queuedDownloads().map((i) => i.id)).toEqual([3]);
  });
});

describe("newDownloadItem", () => {
  // Joins the way the native side does: parts with "/" and then normalised.
  function nativeJoin() {
    bridge.handle("plugin:path|join", ({ paths }) =>
      (paths as string[])
        .filter(Boolean)
        .join("/")
        .replace(/\/+/g, "/")
        .replace(/\/\.(?=\/|$)/g, "")
        .replace(/(.)\/$/, "$1"),
    );
  }

  it("forms a queued item whose path lies in the folder", async () => {
    nativeJoin();
    const file = recordingFile("hq", "https://cdn.test/rec/Tatort%20-%20Folge.mp4");

    const created = await stores.newDownloadItem(
      broadcast({ id: 9, title: "Tatort" }),
      file,
      "/home/u/./Downloads/",
    );

    expect(created).toEqual({
      id: 9,
      title: "Tatort",
      url: "https://cdn.test/rec/Tatort%20-%20Folge.mp4?fdl=true",
      path: "/home/u/Downloads/Tatort - Folge.mp4",
      quality: "hq",
      loadedBytes: 0,
      totalBytes: 0,
      status: "queued",
      speed: 0,
      timeLeft: 0,
    });
  });

  it.each([
    ["a file name that the checks refuse", "https://cdn.test/..%2Fx.mp4", "/d", nativeJoin],
    ["no folder", "https://cdn.test/x.mp4", "", nativeJoin],
    [
      "a join that leaves the folder",
      "https://cdn.test/x.mp4",
      "/d",
      () =>
        bridge.handle("plugin:path|join", ({ paths }) =>
          (paths as string[]).length === 1 ? "/d" : "/elsewhere/x.mp4",
        ),
    ],
    ["a join that fails", "https://cdn.test/x.mp4", "/d", () => undefined],
  ])("forms no item for %s", async (_case, url, folder, join) => {
    join();
    await expect(stores.newDownloadItem(broadcast(), recordingFile("hd", url), folder)).rejects.toBeDefined();
  });
});
