import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../support/fakeBridge";
import { json, serveHttp } from "../support/fakeService";
import { broadcast, recordingFile } from "../support/records";
import { item, loadDownloads, settle, type Harness } from "./harness";

let page: Harness;

beforeEach(async () => {
  localStorage.clear();
  page = await loadDownloads();
  stubNotification("denied");
});

afterEach(() => {
  page.queue.stopQueue();
  vi.unstubAllGlobals();
});

async function startWith(items: ReturnType<typeof item>[], parallelDownloads = 1) {
  page.setItems(items);
  page.stores.preferencesStore.setState({ parallelDownloads });
  await page.queue.startQueue();
  await settle();
}

function stubNotification(permission: NotificationPermission, requestAnswer?: NotificationPermission) {
  const shown: { title: string; options: unknown }[] = [];
  const requestPermission = vi.fn(async () => requestAnswer);
  vi.stubGlobal(
    "Notification",
    class {
      static permission = permission;
      static requestPermission = requestPermission;
      constructor(title: string, options: unknown) {
        shown.push({ title, options });
      }
    },
  );
  return { shown, requestPermission };
}

describe("startQueue", () => {
  it("subscribes the four events, restores part-file sizes and starts what fits", async () => {
    const sizes: Record<string, () => unknown> = {
      "/d/1.mp4": () => 50,
      "/d/3.mp4": () => Promise.reject("io error"),
      "/d/4.mp4": () => 0,
    };
    page.bridge.handle("partial_size", ({ path }) => sizes[path as string]!());

    await startWith(
      [
        item(1, "paused", { loadedBytes: 5 }),
        item(2, "running", { loadedBytes: 6 }),
        item(3, "queued", { loadedBytes: 8 }),
        item(4, "paused", { loadedBytes: 7 }),
      ],
      2,
    );

    expect(page.events.subscribed()).toEqual([
      "download:progress",
      "download:complete",
      "download:paused",
      "download:error",
    ]);
    expect(page.bridge.argsOf("partial_size").map((args) => args.path)).toEqual([
      "/d/1.mp4",
      "/d/3.mp4",
      "/d/4.mp4",
    ]);
    expect(page.stores.downloadsStore.getState().items.map((i) => i.loadedBytes)).toEqual([50, 6, 8, 7]);
    expect(page.sent()).toEqual(["start_download 1"]);
    expect(page.bridge.argsOf("start_download")).toEqual([
      { id: 1, url: "https://cdn.test/1.mp4?fdl=true", path: "/d/1.mp4" },
    ]);
    expect(page.list()).toEqual(["1 running", "2 running", "3 queued", "4 paused"]);
  });

  it("leaves no subscription behind when stopped", async () => {
    await startWith([item(1, "queued")]);

    page.queue.stopQueue();
    await settle();

    expect(page.events.subscribed()).toEqual([]);
    expect(page.bridge.callbacks.size).toBe(0);
  });
});

describe("parallel limit", () => {
  it("lowered from 3 to 1 stops nothing, and nothing starts before all three have ended", async () => {
    await startWith([item(1, "running"), item(2, "running"), item(3, "running"), item(4, "queued")], 3);

    page.stores.preferencesStore.getState().setParallelDownloads(1);
    page.events.emit("download:complete", { id: 1, path: "/d/1.mp4" });
    page.events.emit("download:complete", { id: 2, path: "/d/2.mp4" });
    await settle();
    expect(page.sent()).toEqual([]);

    page.events.emit("download:complete", { id: 3, path: "/d/3.mp4" });
    await settle();
    expect(page.sent()).toEqual(["start_download 4"]);
  });

  it("raised from 1 to 3 fills every free slot, while other preferences start nothing", async () => {
    await startWith([item(1, "running"), item(2, "queued"), item(3, "paused")]);
    await page.queue.pauseItem(item(1, "running"));

    page.stores.preferencesStore.getState().setDeleteAfterCompletion(true);
    page.stores.preferencesStore.getState().setParallelDownloads(1);
    expect(page.sent()).toEqual(["pause_download 1"]);

    page.stores.preferencesStore.getState().setParallelDownloads(3);
    await settle();
    expect(page.sent()).toEqual([
      "pause_download 1",
      "start_download 1",
      "start_download 2",
      "start_download 3",
    ]);
  });
});

describe("waiting items", () => {
  it("start in list order whatever their status, and a pause starts nothing", async () => {
    await startWith([item(1, "running"), item(2, "queued"), item(3, "queued")]);

    await page.queue.pauseItem(item(1, "running"));
    expect(page.list()).toEqual(["1 paused", "2 queued", "3 queued"]);

    await page.queue.cancelItem(item(3, "queued"));
    expect(page.sent()).toEqual(["pause_download 1", "cancel_download 3", "start_download 1"]);
  });

  it.each([
    ["a second resume of the same item", [item(1, "paused")], 2, 1, ["start_download 1"]],
    ["a resume without a free slot", [item(1, "running"), item(2, "paused")], 1, 2, []],
    ["a resume of an item no longer listed", [item(1, "running")], 2, 5, []],
  ])("%s starts no further transfer", async (_case, items, limit, resumed, sent) => {
    await startWith([], limit);
    page.setItems(items);

    const resume = () => page.queue.startItem(item(resumed, "paused"));
    await Promise.all([resume(), resume()]);

    expect(page.sent()).toEqual(sent);
  });

  it("a paused item listed before a queued one is started first", async () => {
    await startWith([item(1, "running"), item(2, "paused"), item(3, "queued")]);

    page.events.emit("download:complete", { id: 1, path: "/d/1.mp4" });
    await settle();

    expect(page.list()).toEqual(["2 running", "3 queued"]);
  });
});

describe("events", () => {
  it("applies progress to the listed item and leaves the status alone", async () => {
    await startWith([item(1, "running")]);

    page.events.emit("download:progress", { id: 1, loaded: 10, total: 100, speed: 1234.5, eta: 8 });
    page.events.emit("download:progress", { id: 1, loaded: 20, total: 100, speed: null, eta: 0 });

    expect(page.stores.downloadsStore.getState().items[0]).toMatchObject({
      status: "running",
      loadedBytes: 20,
      totalBytes: 100,
      speed: 0,
      timeLeft: 0,
    });
  });

  it.each([
    ["download:progress", { id: 9, loaded: 1, total: 2, speed: 1.0, eta: 1 }],
    ["download:paused", { id: 9, loaded: 1 }],
  ])("%s for an unlisted id changes nothing", async (event, payload) => {
    await startWith([item(1, "running")]);
    const before = page.stores.downloadsStore.getState().items;

    page.events.emit(event, payload);

    expect(page.stores.downloadsStore.getState().items).toBe(before);
  });

  it("an error for an unlisted id is only logged", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await startWith([item(1, "running")]);

    page.events.emit("download:error", { id: 9, message: "boom" });
    await settle();

    expect(log).toHaveBeenCalledWith("Download error", { id: 9, message: "boom" });
    expect(page.sent()).toEqual([]);
  });
});

describe("failed transfers", () => {
  const CUT = "Unvollständiger Download: 2097152 von 8388608 Bytes empfangen";
  const item1 = () => page.stores.downloadsStore.getState().findDownload(1);

  function dialogs() {
    const shown: unknown[] = [];
    page.bridge.handle("plugin:dialog|message", (args) => {
      shown.push(args);
      return "Ok";
    });
    return shown;
  }

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });

  it("keep the item paused with its reason and part file while the queue goes on", async () => {
    await startWith([
      item(1, "running", { loadedBytes: 40, totalBytes: 100, speed: 9, timeLeft: 3 }),
      item(2, "queued"),
    ]);
    page.bridge.handle("partial_size", ({ path }) => (path === "/d/1.mp4" ? 45 : 0));

    page.events.emit("download:error", { id: 1, message: CUT });
    await settle();

    expect(console.error).toHaveBeenCalledWith("Download error", { id: 1, message: CUT });
    expect(item1()).toMatchObject({
      status: "paused",
      error: "Verbindung unterbrochen",
      loadedBytes: 45,
      totalBytes: 100,
      speed: 0,
      timeLeft: 0,
    });
    expect(page.bridge.argsOf("cancel_download")).toEqual([]);
    expect(page.list()).toEqual(["1 paused", "2 running"]);
    expect(JSON.parse(localStorage.getItem("downloads")!).state.items[0].error).toBe("Verbindung unterbrochen");
  });

  it("are left to the user: the scheduler passes them, a resume clears the reason and starts", async () => {
    await startWith([item(1, "paused", { error: "Verbindung unterbrochen" }), item(2, "queued")]);
    expect(page.sent()).toEqual(["start_download 2"]);

    page.events.emit("download:complete", { id: 2, path: "/d/2.mp4" });
    await settle();
    expect(page.sent()).toEqual(["start_download 2"]);

    await page.queue.startItem(item1()!);
    expect(page.sent()).toEqual(["start_download 2", "start_download 1"]);
    expect(item1()).toMatchObject({ status: "running", error: undefined });
  });

  it("resumed without a free slot wait like any paused item", async () => {
    await startWith([item(2, "running"), item(1, "paused", { error: "Download fehlgeschlagen" })]);

    await page.queue.startItem(item1()!);
    expect(item1()).toMatchObject({ status: "paused", error: undefined });

    page.events.emit("download:complete", { id: 2, path: "/d/2.mp4" });
    await settle();
    expect(page.sent()).toEqual(["start_download 1"]);
  });

  it("can still be stopped, which deletes the part file", async () => {
    await startWith([item(1, "paused", { error: "Verbindung unterbrochen" })]);

    await page.queue.cancelItem(item1()!);

    expect(page.bridge.argsOf("cancel_download")).toEqual([{ id: 1, path: "/d/1.mp4" }]);
    expect(page.list()).toEqual([]);
  });

  const UNREACHABLE = "Zielordner nicht erreichbar";
  const LINUX = "/d";
  const WINDOWS = "\\\\nas\\filme";
  it.each([
    ["an unreachable folder on Linux", LINUX, "Cannot create the download folder: Permission denied (13)", UNREACHABLE],
    [
      "an absent network drive on Windows",
      WINDOWS,
      "The download folder is unusable: Cannot open the part file: Der Netzwerkpfad wurde nicht gefunden. (os error 53)",
      UNREACHABLE,
    ],
    ["a drive pulled while writing", LINUX, "Cannot write the part file: Input/output error (5)", UNREACHABLE],
    ["a full disk", WINDOWS, "Cannot write the part file: Zu wenig Speicherplatz. (os error 112)", "Kein Speicherplatz"],
  ])("in the folder (%s) hold every waiting download there and tell the user once", async (_case, folder, message, reason) => {
    const shown = dialogs();
    const separator = folder === WINDOWS ? "\\" : "/";
    const inFolder = (id: number) => ({ path: `${folder}${separator}${id}.mp4` });
    await startWith(
      [
        item(1, "running", inFolder(1)),
        item(2, "running", inFolder(2)),
        item(3, "queued", inFolder(3)),
        item(4, "queued", { path: `${folder}${separator}sub${separator}4.mp4` }),
        item(5, "paused", { ...inFolder(5), loadedBytes: 7 }),
        item(6, "queued", inFolder(6)),
      ],
      2,
    );

    page.events.emit("download:error", { id: 1, message });
    page.events.emit("download:error", { id: 2, message });
    await settle();

    expect(page.list()).toEqual(["1 paused", "2 paused", "3 paused", "4 running", "5 paused", "6 paused"]);
    const reasons = page.stores.downloadsStore.getState().items.map((listed) => listed.error);
    expect(reasons).toEqual([reason, reason, reason, undefined, reason, reason]);
    expect(page.sent()).toEqual(["start_download 4"]);
    expect(shown).toHaveLength(1);
    expect(shown[0]).toMatchObject({ title: "Download", kind: "warning" });
    const told = reason === UNREACHABLE ? `${folder} ist nicht erreichbar` : `${folder} ist kein Speicherplatz`;
    expect((shown[0] as { message: string }).message).toContain(told);
  });

  it.each([
    ["held by another program on Windows", "Cannot open the part file: Der Prozess kann nicht auf die Datei zugreifen. (os error 32)"],
    ["refused on that file alone", "Cannot open the part file: Operation not permitted (1)"],
  ])("of one part file (%s) hold only that download", async (_case, message) => {
    const shown = dialogs();
    await startWith([item(1, "running"), item(2, "queued"), item(3, "queued")], 2);

    page.events.emit("download:error", { id: 1, message });
    await settle();

    expect(page.list()).toEqual(["1 paused", "2 running", "3 running"]);
    expect(page.stores.downloadsStore.getState().items.map((listed) => listed.error)).toEqual([
      "Download fehlgeschlagen",
      undefined,
      undefined,
    ]);
    expect(shown).toEqual([]);
  });

  // The last report may be most of a file behind. A failed move into place comes after the whole
  // file was written; a part file out of sight (its folder gone with a drive) takes the count away
  // with it only until the drive is back, so the count stays.
  const GONE_AT_THE_END =
    "The download folder is unusable: Cannot move the finished file into place: No such file or directory (2)";
  const TARGET_IS_A_FOLDER = "Cannot move the finished file into place: Is a directory (21)";
  const WRITE_FAILED = "The download folder is unusable: Cannot write the part file: No such device (19)";
  it.each([
    ["a move whose folder went away", GONE_AT_THE_END, 76, 100, () => 0, 100],
    ["a move onto a folder", TARGET_IS_A_FOLDER, 76, 100, () => 100, 100],
    ["a move without a stated length", GONE_AT_THE_END, 76, 20, () => 0, 76],
    ["a write whose folder went away", WRITE_FAILED, 76, 100, () => 0, 76],
    ["a write whose part file says more", WRITE_FAILED, 76, 100, () => 80, 80],
    ["a write whose part file cannot be read", WRITE_FAILED, 76, 100, () => Promise.reject("io error"), 76],
  ])("show the bytes written after %s", async (_case, message, reported, totalBytes, size, loadedBytes) => {
    await startWith([item(1, "running", { loadedBytes: reported, totalBytes })]);
    page.bridge.handle("partial_size", size);

    page.events.emit("download:error", { id: 1, message });
    await settle();

    expect(item1()).toMatchObject({ status: "paused", loadedBytes, totalBytes });
  });

  it("in the folder are told again once the user has resumed one there", async () => {
    const shown = dialogs();
    const message = "Cannot create the download folder: No such device (19)";
    await startWith([item(1, "running"), item(2, "queued")]);

    page.events.emit("download:error", { id: 1, message });
    await settle();
    await page.queue.startItem(item1()!);
    page.events.emit("download:error", { id: 1, message });
    await settle();

    expect(shown).toHaveLength(2);
    expect(page.list()).toEqual(["1 paused", "2 paused"]);
  });
});

describe("completion", () => {
  it.each([
    ["a listed item", true, true],
    ["an id no longer listed", false, true],
    ["a listed item, archive kept", true, false],
  ])("of %s", async (_case, listed, deleteAfterCompletion) => {
    const { shown } = stubNotification("granted");
    const requests = serveHttp(page.bridge, () => json({}));
    page.stores.archiveStore.setState({ items: [broadcast({ id: 1 }), broadcast({ id: 5 })] });
    page.stores.preferencesStore.setState({ deleteAfterCompletion });
    await startWith([...(listed ? [item(1, "running")] : []), item(3, "running")], 2);
    page.stores.downloadsStore.getState().add(item(2, "queued"));

    page.events.emit("download:complete", { id: 1, path: "/d/1.mp4" });
    await settle();

    expect(page.stores.downloadHistoryStore.getState().entries.map((entry) => entry.id)).toEqual([1]);
    expect(page.list()).toEqual(["3 running", "2 running"]);
    expect(page.stores.archiveStore.getState().items.map((b) => b.id)).toEqual(
      deleteAfterCompletion ? [5] : [1, 5],
    );
    expect(requests.map((request) => `${request.method} ${request.url}`)).toEqual(
      deleteAfterCompletion ? [expect.stringMatching(/^DELETE .*\/archived_broadcasts\/1\.json$/)] : [],
    );
    const body = "Sendung 1 wurde erfolgreich heruntergeladen";
    expect(shown).toEqual(
      listed ? [{ title: "Download abgeschlossen", options: { title: "Download abgeschlossen", body } }] : [],
    );
  });
});

describe("notifyCompleted", () => {
  it.each<[NotificationPermission, boolean | undefined, NotificationPermission | undefined, boolean]>([
    ["granted", undefined, undefined, true],
    ["default", true, undefined, true],
    ["default", false, "granted", true],
    ["default", false, "denied", false],
    ["denied", undefined, "granted", true],
    ["denied", undefined, "denied", false],
  ])("permission %s, plugin %s, request %s: shown %s", async (permission, granted, answer, show) => {
    const { shown, requestPermission } = stubNotification(permission, answer);
    page.bridge.handle("plugin:notification|is_permission_granted", () => granted);

    await page.queue.notifyCompleted("Titel", "Text");

    const pluginAsked = page.bridge.argsOf("plugin:notification|is_permission_granted").length > 0;
    expect(pluginAsked).toBe(granted !== undefined);
    expect(requestPermission).toHaveBeenCalledTimes(answer === undefined ? 0 : 1);
    expect(shown).toEqual(show ? [{ title: "Titel", options: { title: "Titel", body: "Text" } }] : []);
  });

  it("logs a failure and shows nothing", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { shown } = stubNotification("default");

    await page.queue.notifyCompleted("Titel", "Text");

    expect(log).toHaveBeenCalledWith(
      "Notification failed",
      "command plugin:notification|is_permission_granted not found",
    );
    expect(shown).toEqual([]);
  });
});

describe("addDownload", () => {
  it("lists one item and starts one transfer for a double click", async () => {
    await startWith([]);
    const recording = broadcast({ id: 4, title: "Tatort" });
    const file = recordingFile("hd", "https://cdn.test/rec/Tatort.mp4");

    const added = await Promise.all([
      page.queue.addDownload(recording, file, "/d"),
      page.queue.addDownload(recording, file, "/d"),
    ]);
    await settle();

    expect(added.map((one) => one?.id)).toEqual([4, undefined]);
    expect(page.list()).toEqual(["4 running"]);
    expect(page.bridge.argsOf("start_download")).toEqual([
      { id: 4, url: "https://cdn.test/rec/Tatort.mp4?fdl=true", path: "/d/Tatort.mp4" },
    ]);
  });

  it("fails without listing anything when the item cannot be formed", async () => {
    await startWith([]);

    await expect(
      page.queue.addDownload(broadcast({ id: 4 }), recordingFile("hd", "https://cdn.test/rec/"), "/d"),
    ).rejects.toThrow();
    expect(page.list()).toEqual([]);
  });
});

describe("sign-out", () => {
  function signOut() {
    page.stores.sessionStore.getState().setToken(null);
    page.queue.stopQueue();
    return page.queue.cancelAll();
  }

  it("cancels one running and two waiting items one after another and starts nothing", async () => {
    const answers: (() => void)[] = [];
    page.bridge.handle("cancel_download", () => new Promise((resolve) => answers.push(() => resolve(null))));
    await startWith([item(1, "running"), item(2, "queued"), item(3, "paused")]);

    const cancelled = signOut();
    for (const expected of [["cancel_download 1"], ["cancel_download 1", "cancel_download 2"]]) {
      await settle();
      expect(page.sent()).toEqual(expected);
      answers.shift()!();
    }
    page.events.emit("download:paused", { id: 1, loaded: 3 });
    await settle();
    answers.shift()!();
    await cancelled;

    expect(page.sent()).toEqual(["cancel_download 1", "cancel_download 2", "cancel_download 3"]);
    expect(page.bridge.argsOf("cancel_download").map((args) => args.path)).toEqual([
      "/d/1.mp4",
      "/d/2.mp4",
      "/d/3.mp4",
    ]);
    expect(page.list()).toEqual([]);
    expect(page.events.subscribed()).toEqual([]);
  });

  it("goes on past a cancel that the back end refuses", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    page.bridge.handle("cancel_download", ({ id }) => (id === 2 ? Promise.reject("refused") : null));
    await startWith([item(1, "running"), item(2, "queued"), item(3, "paused")]);

    await signOut();

    expect(page.sent()).toEqual(["cancel_download 1", "cancel_download 2", "cancel_download 3"]);
    expect(page.list()).toEqual([]);
  });

  it("keeps a cancel of the user's that is answered during the sign-out from starting anything", async () => {
    const answers = new Map([1, 2, 3].map((id) => [id, deferred<null>()]));
    page.bridge.handle("cancel_download", ({ id }) => answers.get(id as number)!.promise);
    await startWith([item(1, "running"), item(2, "queued"), item(3, "queued")]);

    const cancelled = page.queue.cancelItem(item(1, "running"));
    const cancelledAll = signOut();
    for (const answer of answers.values()) {
      answer.resolve(null);
      await settle();
    }
    await Promise.all([cancelled, cancelledAll]);

    expect(page.sent()).toEqual(["cancel_download 1", "cancel_download 2", "cancel_download 3"]);
  });

  it.each([
    ["while subscribing", true],
    ["while reading part-file sizes", false],
  ])("%s leaves no subscription and starts nothing", async (_case, holdSubscriptions) => {
    const subscriptions = deferred<void>();
    const size = deferred<number>();
    page = await loadDownloads({
      subscriptionsAnswerAfter: holdSubscriptions ? subscriptions.promise : undefined,
    });
    page.bridge.handle("partial_size", () => size.promise);
    page.setItems([item(1, "paused"), item(2, "queued")]);

    const started = page.queue.startQueue();
    await settle();
    await signOut();
    subscriptions.resolve();
    size.resolve(10);
    await started;
    await settle();

    expect(page.events.subscribed()).toEqual([]);
    expect(page.bridge.callbacks.size).toBe(0);
    expect(page.bridge.argsOf("partial_size")).toHaveLength(holdSubscriptions ? 0 : 1);
    expect(page.sent()).toEqual(["cancel_download 1", "cancel_download 2"]);
  });

  it("adds nothing whose path is still being joined", async () => {
    const joined = deferred<string>();
    await startWith([]);
    page.bridge.handle("plugin:path|join", ({ paths }) =>
      (paths as string[]).length === 1 ? "/d" : joined.promise,
    );

    const adding = page.queue.addDownload(broadcast({ id: 4 }), recordingFile("hd"), "/d");
    await signOut();
    joined.resolve("/d/hd.mp4");

    await expect(adding).resolves.toBeUndefined();
    expect(page.list()).toEqual([]);
    expect(page.sent()).toEqual([]);
  });
});

describe("refused start", () => {
  it("drops the item but keeps its part file, so the next waiting item gets the slot", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    page.bridge.handle("start_download", ({ id }) => (id === 1 ? Promise.reject("invalid args") : null));

    await startWith([item(1, "paused", { loadedBytes: 500 }), item(2, "queued")]);

    expect(log).toHaveBeenCalledWith("Download error", { id: 1, message: "invalid args" });
    expect(page.sent()).toEqual(["start_download 1", "start_download 2"]);
    expect(page.list()).toEqual(["2 running"]);
  });
});

describe("pause and resume", () => {
  it("a resume sent while the old transfer was still stopping is started by its paused event", async () => {
    await startWith([item(1, "running")]);

    await page.queue.pauseItem(item(1, "running"));
    await page.queue.startItem(item(1, "paused"));
    page.events.emit("download:paused", { id: 1, loaded: 40 });
    await settle();

    expect(page.sent()).toEqual(["pause_download 1", "start_download 1", "start_download 1"]);
    expect(page.stores.downloadsStore.getState().items[0]).toMatchObject({
      status: "running",
      loadedBytes: 40,
    });
  });

  it.each([
    ["before the pause is answered", true],
    ["after the pause was answered", false],
  ])("a paused event %s only marks the item paused", async (_case, eventFirst) => {
    const answer = deferred<null>();
    page.bridge.handle("pause_download", () => answer.promise);
    await startWith([item(1, "running", { speed: 500, timeLeft: 9, totalBytes: 100 })]);

    const pausing = page.queue.pauseItem(item(1, "running"));
    if (eventFirst) page.events.emit("download:paused", { id: 1, loaded: 40 });
    answer.resolve(null);
    await pausing;
    if (!eventFirst) page.events.emit("download:paused", { id: 1, loaded: 40 });
    await settle();

    expect(page.sent()).toEqual(["pause_download 1"]);
    expect(page.stores.downloadsStore.getState().items[0]).toMatchObject({
      status: "paused",
      loadedBytes: 40,
      totalBytes: 100,
      speed: 0,
      timeLeft: 0,
    });
  });

  // The old transfer's paused event can overtake the pause's answer; the user then sees the item
  // paused and may resume it before that answer comes, and the resume starts a new transfer.
  const byUser = (harness: Harness) => harness.queue.startItem(item(1, "paused"));
  const byScheduler = (harness: Harness) =>
    harness.events.emit("download:complete", { id: 2, path: "/d/2.mp4" });
  it.each([
    ["the user", byUser],
    ["the scheduler", byScheduler],
  ])("a restart by %s before the pause is answered keeps the item running", async (_by, restart) => {
    const answer = deferred<null>();
    page.bridge.handle("pause_download", () => answer.promise);
    await startWith([item(1, "running"), item(2, "running")], 2);

    const pausing = page.queue.pauseItem(item(1, "running"));
    page.events.emit("download:paused", { id: 1, loaded: 40 });
    await settle();
    await restart(page);
    await settle();
    answer.resolve(null);
    await pausing;
    await settle();

    expect(page.sent()).toEqual(["pause_download 1", "start_download 1"]);
    expect(page.list()[0]).toBe("1 running");

    // The new transfer is paused like any other.
    await page.queue.pauseItem(item(1, "running"));
    expect(page.list()[0]).toBe("1 paused");
  });

  it("a refused pause leaves the item running", async () => {
    page.bridge.handle("pause_download", () => Promise.reject("invalid args"));
    await startWith([item(1, "running")]);

    await page.queue.pauseItem(item(1, "running"));

    expect(page.list()).toEqual(["1 running"]);
  });
});
