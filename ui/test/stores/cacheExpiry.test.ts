import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp } from "../support/fakeService";
import { loadStores, type Stores } from "../support/freshModules";

const NOW = Date.UTC(2024, 2, 5, 12, 0, 0);

let bridge: FakeBridge;
let stores: Stores;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  localStorage.clear();
  localStorage.setItem("session", '{"state":{"token":"t","user":null},"version":0}');
  bridge = installFakeBridge();
  serveHttp(bridge, () => json({ channels: [], archived_broadcasts: [] }));
  stores = await loadStores();
});

afterEach(() => {
  vi.useRealTimers();
});

it("keeps channels for a day and the archive for five minutes", () => {
  expect([stores.CHANNELS_TTL, stores.ARCHIVE_TTL]).toEqual([86_400_000, 300_000]);
});

interface Cache {
  setState(changes: { lastUpdate: number | null }): void;
  getState(): { loadIfExpired(): void };
}

const caches = [
  ["channels", 86_400_000, (s: Stores): Cache => s.channelsStore],
  ["archive", 300_000, (s: Stores): Cache => s.archiveStore],
] as const;

it.each(
  caches.flatMap(
    ([name, ttl, store]) =>
      [
        [name, "never loaded", null, true, store],
        [name, "stamped 0", 0, true, store],
        [name, "loaded one lifetime minus 1 ms ago", NOW - ttl + 1, false, store],
        [name, "loaded exactly one lifetime ago", NOW - ttl, false, store],
        [name, "loaded one lifetime plus 1 ms ago", NOW - ttl - 1, true, store],
      ] as const,
  ),
)("%s %s: loads again = %s", (_name, _case, lastUpdate, loads, store) => {
  store(stores).setState({ lastUpdate });
  store(stores).getState().loadIfExpired();
  expect(bridge.argsOf("plugin:http|fetch")).toHaveLength(loads ? 1 : 0);
});
