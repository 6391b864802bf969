import { beforeEach, describe, expect, it, vi } from "vitest";
import type { LegacyData } from "../../src/shell/commands";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { loadStores, type Stores } from "../support/freshModules";

let bridge: FakeBridge;
let stores: Stores;
let runLegacyMigration: () => Promise<void>;

const USER = { firstName: "Erika", lastName: "Muster", email: "erika@example.de", id: 7 };
const FULL: LegacyData = {
  token: "legacy-token",
  user: JSON.stringify(USER),
  preferences: JSON.stringify({
    downloadFolder: "/srv/filme",
    parallelDownloads: 2,
    deleteAfterCompletion: true,
    enableAutomaticDownloads: true,
    preferredQuality: "hq",
  }),
  downloadHistory: JSON.stringify([{ id: 1, date: "2023-01-02T03:04:05.000Z", title: "Tatort" }]),
};

async function startPage(legacy: LegacyData | null | Error) {
  bridge = installFakeBridge();
  bridge.handle("read_legacy_data", () =>
    legacy instanceof Error ? Promise.reject(legacy.message) : legacy,
  );
  stores = await loadStores();
  ({ runLegacyMigration } = await import("../../src/startup/legacyMigration"));
}

const done = () => localStorage.getItem("legacy-migration-done");
const preferences = () => {
  const state = stores.preferencesStore.getState();
  const keys = Object.keys(DEFAULT_PREFERENCES) as (keyof typeof state)[];
  return Object.fromEntries(keys.map((key) => [key, state[key]]));
};
const DEFAULT_PREFERENCES = {
  downloadFolder: "",
  parallelDownloads: 1,
  deleteAfterCompletion: false,
  enableAutomaticDownloads: false,
  preferredQuality: "hd",
};

beforeEach(() => {
  localStorage.clear();
});

describe("runLegacyMigration", () => {
  it("imports session, preferences and history, then marks itself done", async () => {
    await startPage(FULL);
    await runLegacyMigration();
    expect(stores.sessionStore.getState()).toMatchObject({ token: "legacy-token", user: USER });
    expect(stores.requestHeaders().Authorization).toBe("Token token=legacy-token");
    expect(preferences()).toEqual({
      downloadFolder: "/srv/filme",
      parallelDownloads: 2,
      deleteAfterCompletion: true,
      enableAutomaticDownloads: true,
      preferredQuality: "hq",
    });
    expect(stores.downloadHistoryStore.getState().entries).toEqual([
      { id: 1, date: "2023-01-02T03:04:05.000Z" },
    ]);
    expect(JSON.parse(localStorage.getItem("download-history")!).state.entries).toHaveLength(1);
    expect(done()).toBe("true");
  });

  it("asks nothing once the flag is set, even with legacy data still there", async () => {
    localStorage.setItem("legacy-migration-done", "yes");
    await startPage(FULL);
    await runLegacyMigration();
    expect(bridge.calls).toEqual([]);
    expect(stores.sessionStore.getState().token).toBeNull();
  });

  it("marks itself done without asking when this version already holds a token", async () => {
    localStorage.setItem("session", JSON.stringify({ state: { token: "current", user: null }, version: 0 }));
    await startPage(FULL);
    await runLegacyMigration();
    expect(bridge.calls).toEqual([]);
    expect(stores.sessionStore.getState().token).toBe("current");
    expect(done()).toBe("true");
  });

  it("marks itself done when there is nothing to import", async () => {
    await startPage(null);
    await runLegacyMigration();
    expect(bridge.argsOf("read_legacy_data")).toHaveLength(1);
    expect(stores.sessionStore.getState().token).toBeNull();
    expect(preferences()).toEqual(DEFAULT_PREFERENCES);
    expect(done()).toBe("true");
  });

  it("treats texts that do not parse as absent", async () => {
    await startPage({
      token: "legacy-token",
      user: "{not json",
      preferences: "[1,",
      downloadHistory: "nope",
    });
    stores.downloadHistoryStore.getState().add(9);
    await runLegacyMigration();
    expect(stores.sessionStore.getState()).toMatchObject({ token: "legacy-token", user: null });
    expect(preferences()).toEqual(DEFAULT_PREFERENCES);
    expect(stores.downloadHistoryStore.getState().entries.map((entry) => entry.id)).toEqual([9]);
    expect(done()).toBe("true");
  });

  it("leaves the flag unset when the legacy data cannot be read, so the next start tries again", async () => {
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => undefined);
    await startPage(new Error("database is locked"));
    await runLegacyMigration();
    expect(console).toHaveBeenCalledWith("Migration der Legacy-Daten fehlgeschlagen:", "database is locked");
    expect(done()).toBeNull();
  });

  it("still imports the other parts when one import fails", async () => {
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => undefined);
    await startPage(FULL);
    const failure = new Error("quota exceeded");
    vi.spyOn(stores.preferencesStore.getState(), "setDownloadFolder").mockImplementation(() => {
      throw failure;
    });
    await runLegacyMigration();
    expect(stores.sessionStore.getState().token).toBe("legacy-token");
    expect(stores.downloadHistoryStore.getState().entries).toHaveLength(1);
    expect(console).toHaveBeenCalledWith("Migration der Legacy-Daten fehlgeschlagen:", failure);
    expect(done()).toBeNull();
  });
});

describe("importing the session", () => {
  it.each([
    ["without an email text", JSON.stringify({ firstName: "Erika", email: 5 })],
    ["that is null", "null"],
    ["that is missing", null],
  ])("takes the token with no user for a user entry %s", async (_case, user) => {
    await startPage({ ...FULL, user });
    await runLegacyMigration();
    expect(stores.sessionStore.getState()).toMatchObject({ token: "legacy-token", user: null });
  });

  it.each([null, ""])("ignores the user entry without a token (%j)", async (token) => {
    await startPage({ ...FULL, token });
    await runLegacyMigration();
    expect(stores.sessionStore.getState()).toMatchObject({ token: null, user: null });
    expect(localStorage.getItem("session")).toBeNull();
  });
});

describe("importing the preferences", () => {
  it.each([
    [{ parallelDownloads: 7 }, { parallelDownloads: 3 }],
    [{ parallelDownloads: 0 }, { parallelDownloads: 1 }],
    [{ parallelDownloads: 2.5 }, { parallelDownloads: 3 }],
    [{ parallelDownloads: "2" }, {}],
    [{ preferredQuality: "uhd" }, {}],
    [{ preferredQuality: "ad" }, { preferredQuality: "ad" }],
    [{ downloadFolder: "" }, {}],
    [{ downloadFolder: 3, deleteAfterCompletion: "yes", enableAutomaticDownloads: 1 }, {}],
    [{ enableAutomaticDownloads: true, unknown: "x" }, { enableAutomaticDownloads: true }],
  ])("takes %j as %j over the defaults", async (legacy, changes) => {
    await startPage({ ...FULL, preferences: JSON.stringify(legacy) });
    await runLegacyMigration();
    expect(preferences()).toEqual({ ...DEFAULT_PREFERENCES, ...changes });
  });

  it.each(["null", "false", "0", '""'])("ignores preferences that parse to %s", async (text) => {
    await startPage({ ...FULL, preferences: text });
    await runLegacyMigration();
    expect(preferences()).toEqual(DEFAULT_PREFERENCES);
    expect(done()).toBe("true");
  });
});

describe("importing the history", () => {
  it("keeps the well-formed entries in order, repeated ids included, over the current ones", async () => {
    const history = [
      { id: 3, date: "2022-05-01" },
      { id: "4", date: "2022-05-02" },
      { id: 5 },
      null,
      [6, "2022-05-03"],
      { id: 3, date: "2022-06-01", extra: true },
    ];
    await startPage({ ...FULL, downloadHistory: JSON.stringify(history) });
    stores.downloadHistoryStore.getState().add(9);
    await runLegacyMigration();
    expect(stores.downloadHistoryStore.getState().entries).toEqual([
      { id: 3, date: "2022-05-01" },
      { id: 3, date: "2022-06-01" },
    ]);
  });

  it.each([JSON.stringify([{ id: 1 }, { date: "2022-05-01" }]), JSON.stringify({ id: 1, date: "x" })])(
    "leaves the history unchanged when nothing in %s is usable",
    async (downloadHistory) => {
      await startPage({ ...FULL, downloadHistory });
      stores.downloadHistoryStore.getState().add(9);
      await runLegacyMigration();
      expect(stores.downloadHistoryStore.getState().entries.map((entry) => entry.id)).toEqual([9]);
    },
  );
});
