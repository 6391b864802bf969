import { beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { loadStores, type Stores } from "../support/freshModules";

let bridge: FakeBridge;
let stores: Stores;

beforeEach(async () => {
  localStorage.clear();
  bridge = installFakeBridge();
  stores = await loadStores();
});

describe("setParallelDownloads", () => {
  it.each([
    [2, 2],
    [2.5, 3],
    [1.49, 1],
    [0.4, 1],
    [0, 1],
    [-2, 1],
    [7, 3],
    [Infinity, 3],
    [NaN, 1],
  ])("stores %s as %i", (asked, stored) => {
    stores.preferencesStore.getState().setParallelDownloads(asked);
    expect(stores.preferencesStore.getState().parallelDownloads).toBe(stored);
  });
});

describe("setPreferredQuality", () => {
  it("takes one of the four codes", () => {
    stores.preferencesStore.getState().setPreferredQuality("nq");
    expect(stores.preferencesStore.getState().preferredQuality).toBe("nq");
  });

  it.each(["", "HD", "uhd"])("ignores %j without writing", (code) => {
    stores.preferencesStore.getState().setPreferredQuality(code);
    expect(stores.preferencesStore.getState().preferredQuality).toBe("hd");
    expect(localStorage.getItem("preferences")).toBeNull();
  });
});

describe("ensureDownloadFolder", () => {
  it("settles an empty folder on the user's Download directory", async () => {
    bridge.handle("plugin:path|resolve_directory", () => "/home/u/Downloads");
    await stores.ensureDownloadFolder();
    expect(bridge.argsOf("plugin:path|resolve_directory")).toEqual([{ directory: 7 }]);
    expect(stores.preferencesStore.getState().downloadFolder).toBe("/home/u/Downloads");
  });

  it("keeps a folder that is already chosen", async () => {
    stores.preferencesStore.getState().setDownloadFolder("/data");
    await stores.ensureDownloadFolder();
    expect(bridge.calls).toEqual([]);
    expect(stores.preferencesStore.getState().downloadFolder).toBe("/data");
  });

  it("leaves the folder empty when the shell cannot tell", async () => {
    await stores.ensureDownloadFolder();
    expect(stores.preferencesStore.getState().downloadFolder).toBe("");
  });
});
