import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Broadcast } from "../../src/api/records";
import { deferred } from "../support/fakeBridge";
import { item, loadDownloads, readyRecording, settle, type Harness } from "./harness";

let page: Harness;

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("Notification", { permission: "denied", requestPermission: async () => "denied" });
});

afterEach(() => {
  page.auto.stopAutoDownloader();
  page.queue.stopQueue();
  vi.unstubAllGlobals();
});

async function signedInPage(enableAutomaticDownloads = true) {
  page = await loadDownloads();
  page.stores.preferencesStore.setState({ enableAutomaticDownloads, downloadFolder: "/d" });
  await page.queue.startQueue();
  page.auto.startAutoDownloader();
}

async function showArchive(items: Broadcast[]) {
  page.stores.archiveStore.setState({ items });
  await settle();
}

const storedIds = () => JSON.parse(localStorage.getItem("automatic-download-ids") ?? "null") as unknown;

describe("runAutoDownloads", () => {
  it("queues ready recordings in archive order and starts what fits", async () => {
    await signedInPage();

    await showArchive([readyRecording(1), readyRecording(2), readyRecording(3)]);

    expect(page.list()).toEqual(["1 running", "2 queued", "3 queued"]);
    expect(page.bridge.argsOf("start_download")).toEqual([
      { id: 1, url: "https://cdn.test/1-hd.mp4?fdl=true", path: "/d/1-hd.mp4" },
    ]);
    expect(storedIds()).toEqual([1, 2, 3]);
  });

  it("passes over a recording until every announced quality has a file", async () => {
    await signedInPage();

    const incomplete = readyRecording(1, ["hq"], { qualities: ["hq", "hd"] });
    await showArchive([incomplete]);
    expect(page.list()).toEqual([]);
    expect(storedIds()).toEqual([]);

    await showArchive([readyRecording(1, ["hq", "hd"])]);
    expect(page.list()).toEqual(["1 running"]);
  });

  it.each([
    ["the best file not above the preference", "hq", ["nq", "hd", "hq"], "hq"],
    ["the highest file under the preference", "hd", ["ad", "nq"], "nq"],
    ["nothing when every file is better than the preference", "nq", ["hq", "hd"], undefined],
  ])("takes %s", async (_case, preferred, qualities, chosen) => {
    await signedInPage();
    page.stores.preferencesStore.setState({ preferredQuality: preferred as "hd" });
    await settle();

    await showArchive([readyRecording(1, qualities)]);

    expect(page.stores.downloadsStore.getState().items.map((i) => i.quality)).toEqual(chosen ? [chosen] : []);
    expect(storedIds()).toEqual(chosen ? [1] : []);
  });

  it("queues what a new preferred quality allows at once", async () => {
    await signedInPage();
    page.stores.preferencesStore.getState().setPreferredQuality("nq");
    await showArchive([readyRecording(1, ["hd"])]);
    expect(page.list()).toEqual([]);

    page.stores.preferencesStore.getState().setPreferredQuality("hd");
    await settle();

    expect(page.list()).toEqual(["1 running"]);
  });

  it("leaves out what was downloaded, is listed or was queued before, even once stopped", async () => {
    await signedInPage();
    page.stores.downloadHistoryStore.getState().add(2);
    page.setItems([item(3, "paused")]);
    await showArchive([readyRecording(1), readyRecording(2), readyRecording(3)]);
    expect(page.list()).toEqual(["3 paused", "1 running"]);

    await page.queue.cancelItem(item(1, "running"));
    await showArchive([readyRecording(1), readyRecording(2), readyRecording(3)]);

    expect(page.list()).toEqual(["3 running"]);
    expect(storedIds()).toEqual([1]);
  });

  it("goes on past a candidate whose item cannot be formed and tries it again next time", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await signedInPage();
    const unnamed = readyRecording(1, ["hd"], {
      files: [{ file: "https://cdn.test/rec/", quality: "hd", quality_description: "HD" }],
    });

    await showArchive([unnamed, readyRecording(2)]);
    expect(page.list()).toEqual(["2 running"]);
    expect(storedIds()).toEqual([2]);

    await showArchive([readyRecording(1), readyRecording(2)]);
    expect(page.list()).toEqual(["2 running", "1 queued"]);
    expect(warn).toHaveBeenCalledWith("Automatic download skipped", expect.objectContaining({ id: 1 }));
  });

  it("adds nothing, goes no further and writes no ids when the user signs out during a run", async () => {
    await signedInPage();
    const joined = deferred<string>();
    page.bridge.handle("plugin:path|join", ({ paths }) =>
      (paths as string[]).length === 1 ? "/d" : joined.promise,
    );

    await showArchive([readyRecording(1), readyRecording(2)]);
    page.stores.sessionStore.getState().setToken(null);
    page.auto.stopAutoDownloader();
    page.auto.clearAutoDownloadIds();
    joined.resolve("/d/1-hd.mp4");
    await settle();

    expect(page.list()).toEqual([]);
    const joins = page.bridge.argsOf("plugin:path|join").map((args) => args.paths);
    expect(joins).toEqual([["/d"], ["/d", "1-hd.mp4"]]);
    expect(storedIds()).toEqual([]);
  });
});

describe("onPreferencesChanged", () => {
  it("queues on switching on and removes every queued item on switching off, for good", async () => {
    await signedInPage(false);
    page.setItems([item(7, "running"), item(8, "paused"), item(9, "queued")]);
    await showArchive([readyRecording(1), readyRecording(2)]);
    page.stores.preferencesStore.getState().setDeleteAfterCompletion(true);
    expect(page.list()).toEqual(["7 running", "8 paused", "9 queued"]);

    page.stores.preferencesStore.getState().setEnableAutomaticDownloads(true);
    await settle();
    expect(page.list()).toEqual(["7 running", "8 paused", "9 queued", "1 queued", "2 queued"]);

    page.stores.preferencesStore.getState().setEnableAutomaticDownloads(false);
    expect(page.list()).toEqual(["7 running", "8 paused"]);

    page.stores.preferencesStore.getState().setEnableAutomaticDownloads(true);
    await settle();
    expect(page.list()).toEqual(["7 running", "8 paused"]);
    expect(page.sent()).toEqual([]);
  });
});

describe("saveAutoDownloadIds", () => {
  it.each([
    ["prunes ids that the archive no longer lists", [readyRecording(1), readyRecording(3)], [1, 3]],
    ["keeps every id while the archive is empty", [], [1, 2, 5]],
  ])("%s", async (_case, archive, saved) => {
    localStorage.setItem("automatic-download-ids", "[1,2,5]");
    await signedInPage();

    await showArchive(archive);

    expect(storedIds()).toEqual(saved);
    expect(page.list()).toEqual(archive.length > 0 ? ["3 running"] : []);
  });

  it.each([
    ["a list of ids", "[1]", ["2 queued"]],
    ["text that is not JSON", "kaputt", ["1 queued", "2 queued"]],
    ["an object", '{"ids":[1]}', ["1 queued", "2 queued"]],
    ["entries that are no ids", '[1.5,"2",-1]', ["1 queued", "2 queued"]],
  ])("reads %s at load", async (_case, stored, queued) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    localStorage.setItem("automatic-download-ids", stored);
    await signedInPage();
    page.setItems([item(9, "running")]);

    await showArchive([readyRecording(1), readyRecording(2)]);

    expect(page.list()).toEqual(["9 running", ...queued]);
  });
});

describe("sign-out and a new sign-in", () => {
  it("stops reacting, forgets the ids, and queues every ready recording again afterwards", async () => {
    await signedInPage();
    await showArchive([readyRecording(1), readyRecording(2)]);
    page.events.emit("download:complete", { id: 1, path: "/d/1-hd.mp4" });
    await settle();
    expect(page.list()).toEqual(["2 running"]);

    page.stores.sessionStore.getState().setToken(null);
    page.auto.stopAutoDownloader();
    page.auto.clearAutoDownloadIds();
    page.queue.stopQueue();
    await page.queue.cancelAll();
    page.stores.archiveStore.getState().reset();
    page.stores.downloadHistoryStore.getState().clear();
    await showArchive([readyRecording(1), readyRecording(2)]);
    expect(page.list()).toEqual([]);
    expect(storedIds()).toEqual([]);

    page.stores.sessionStore.getState().setToken("neu");
    await page.queue.startQueue();
    page.auto.startAutoDownloader();
    await showArchive([readyRecording(1), readyRecording(2)]);

    expect(page.list()).toEqual(["1 running", "2 queued"]);
    expect(storedIds()).toEqual([1, 2]);
  });
});
