import { beforeEach, describe, expect, it, vi } from "vitest";
import type { LegacyData } from "../../src/shell/commands";
import type { RootView as RootViewType } from "../../src/views/RootView";
import { deferred, installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp } from "../support/fakeService";
import { loadStores, type Stores } from "../support/freshModules";
import { click, find, mount, settle } from "./dom";

// What the signed-in background work was asked to do, in order.
const work = vi.hoisted(() => ({ calls: [] as string[], detailsFail: false }));

vi.mock("../../src/downloads/queue", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  startQueue: async () => void work.calls.push("startQueue"),
  stopQueue: () => void work.calls.push("stopQueue"),
  cancelAll: async () => void work.calls.push("cancelAll"),
}));

vi.mock("../../src/downloads/auto", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  startAutoDownloader: () => void work.calls.push("startAutoDownloader"),
  stopAutoDownloader: () => void work.calls.push("stopAutoDownloader"),
  clearAutoDownloadIds: () => void work.calls.push("clearAutoDownloadIds"),
}));

vi.mock("../../src/views/details/DetailsPane", async (importOriginal) => {
  const { DetailsPane } = await importOriginal<typeof import("../../src/views/details/DetailsPane")>();
  return {
    DetailsPane: () => {
      if (work.detailsFail) throw new Error("kaputter Datensatz");
      return <DetailsPane />;
    },
  };
});

let bridge: FakeBridge;
let stores: Stores;
let RootView: typeof RootViewType;

const LEGACY: LegacyData = {
  token: "legacy-token",
  user: JSON.stringify({ firstName: "Erika", lastName: "Muster", email: "e@x.de" }),
  preferences: JSON.stringify({ downloadFolder: "/srv/filme" }),
  downloadHistory: null,
};

beforeEach(async () => {
  localStorage.clear();
  work.calls = [];
  work.detailsFail = false;
  bridge = installFakeBridge();
  bridge.handle("read_legacy_data", () => null);
  bridge.handle("plugin:updater|check", () => null);
  bridge.handle("plugin:path|resolve_directory", () => "/home/u/Downloads");
  bridge.handle("plugin:app|version", () => "2.0.0");
  serveHttp(bridge, ({ url }) =>
    json(url.endsWith("/channels.json") ? { channels: [] } : { archived_broadcasts: [] }),
  );
  stores = await loadStores();
  ({ RootView } = await import("../../src/views/RootView"));
});

describe("start-up", () => {
  it("shows nothing until the migration, the folder and the user agent are settled", async () => {
    const legacy = deferred<LegacyData | null>();
    const folder = deferred<string>();
    bridge.handle("read_legacy_data", () => legacy.promise);
    bridge.handle("plugin:path|resolve_directory", () => folder.promise);
    const update = deferred<null>();
    bridge.handle("plugin:updater|check", () => update.promise);

    const root = await mount(<RootView />);
    await settle();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["read_legacy_data", "plugin:updater|check"]);
    expect(root.innerHTML).toBe("");

    legacy.resolve(null);
    await settle();
    expect(bridge.calls.map((call) => call.cmd)).toContain("plugin:path|resolve_directory");
    expect(root.innerHTML).toBe("");

    folder.resolve("/home/u/Downloads");
    await settle();
    expect(root.querySelector(".login form")).not.toBeNull();
    expect(stores.preferencesStore.getState().downloadFolder).toBe("/home/u/Downloads");
  });

  it("becomes ready even when every step fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    for (const cmd of ["read_legacy_data", "plugin:updater|check", "plugin:path|resolve_directory"]) {
      bridge.handle(cmd, () => Promise.reject("kaputt"));
    }
    bridge.handle("plugin:app|version", () => Promise.reject("kaputt"));
    const root = await mount(<RootView />);
    await settle();
    expect(root.querySelector(".login form")).not.toBeNull();
  });

  it("starts signed in with data taken over from the previous version, whose folder wins", async () => {
    bridge.handle("read_legacy_data", () => LEGACY);
    const root = await mount(<RootView />);
    await settle();
    expect(root.querySelector(".application > nav.sidebar")).not.toBeNull();
    expect(stores.preferencesStore.getState().downloadFolder).toBe("/srv/filme");
    expect(bridge.argsOf("plugin:path|resolve_directory")).toEqual([]);
    expect(work.calls).toEqual(["startQueue", "startAutoDownloader"]);
  });
});

describe("the main view", () => {
  async function signedIn() {
    stores.sessionStore.getState().setToken("t", { firstName: "Erika", lastName: "Muster", email: "e@x.de" });
    const root = await mount(<RootView />);
    await settle();
    return root;
  }

  it("lays out the sidebar beside the archive list and the details", async () => {
    const root = await signedIn();
    expect(find(root, ".application > main > section.archive > .archive-list")).not.toBeNull();
    expect(find(root, ".application > main > section.archive > .details")).not.toBeNull();
  });

  it("switches to the settings and back without touching the background work", async () => {
    const root = await signedIn();
    const entries = root.querySelectorAll<HTMLLIElement>(".sidebar li");
    await click(entries[2]!);
    await settle();
    expect(root.querySelector("main > .settings")).not.toBeNull();
    expect(root.querySelector("section.archive")).toBeNull();
    await click(entries[0]!);
    await settle();
    expect(root.querySelector("section.archive")).not.toBeNull();
    expect(work.calls).toEqual(["startQueue", "startAutoDownloader"]);
  });

  it("cleans up in order when the token goes, and starts on the archive at the next sign-in", async () => {
    const root = await signedIn();
    stores.downloadHistoryStore.getState().add(5);
    await click(root.querySelectorAll<HTMLLIElement>(".sidebar li")[2]!);
    const archive = stores.archiveStore.getState();
    const history = stores.downloadHistoryStore.getState();
    const reset = archive.reset;
    const clear = history.clear;
    vi.spyOn(archive, "reset").mockImplementation(() => {
      work.calls.push("archive reset");
      reset();
    });
    vi.spyOn(history, "clear").mockImplementation(() => {
      work.calls.push("history clear");
      clear();
    });
    work.calls = [];

    stores.sessionStore.getState().setToken(null);
    await settle();
    expect(work.calls).toEqual([
      "stopAutoDownloader",
      "clearAutoDownloadIds",
      "stopQueue",
      "cancelAll",
      "archive reset",
      "history clear",
    ]);
    expect(root.querySelector(".login form")).not.toBeNull();
    expect(JSON.parse(localStorage.getItem("download-history")!).state.entries).toEqual([]);

    stores.sessionStore.getState().setToken("t2");
    await settle();
    expect(root.querySelector("section.archive")).not.toBeNull();
  });

  it("shows a message in place of a view that cannot be drawn and keeps the rest working", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    work.detailsFail = true;
    const root = await signedIn();
    expect(find(root, "section.archive .render-error").textContent).toBe(
      "Die Details konnten nicht angezeigt werden.",
    );
    expect(root.querySelector("section.archive .archive-list")).not.toBeNull();
    await click(root.querySelectorAll<HTMLLIElement>(".sidebar li")[2]!);
    expect(root.querySelector("main > .settings")).not.toBeNull();
  });
});

describe("the platform class", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", true],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", false],
  ])("for %s is set: %s", async (userAgent, set) => {
    const { markPlatform } = await import("../../src/startup/platform");
    const root = document.createElement("html");
    markPlatform(userAgent, root);
    expect(root.classList.contains("platform-windows")).toBe(set);
  });
});
