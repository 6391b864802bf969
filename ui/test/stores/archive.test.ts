import { beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp, type Responder, type ServiceAnswer } from "../support/fakeService";
import { loadStores, type Stores } from "../support/freshModules";

let bridge: FakeBridge;

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge();
});

function serviceBroadcast(id: number, recorded: boolean, startsAt: string) {
  return { id, title: `B${id}`, recorded, starts_at: startsAt, ends_at: startsAt };
}

const list = [
  serviceBroadcast(1, true, "2024-03-01T20:00:00Z"),
  serviceBroadcast(2, false, "2024-03-09T20:00:00Z"),
  serviceBroadcast(3, true, "2024-03-04T20:00:00Z"),
  serviceBroadcast(4, false, "2024-03-07T20:00:00Z"),
  serviceBroadcast(5, true, "2024-03-04T20:00:00Z"),
];

async function signedIn(respond: Responder): Promise<Stores> {
  localStorage.setItem("session", '{"state":{"token":"t","user":null},"version":0}');
  serveHttp(bridge, respond);
  return loadStores();
}

describe("load", () => {
  it.each([
    ["selects the newest recording when nothing is selected", list, null, 3],
    ["keeps a selection that the list no longer holds", list, 99, 99],
    ["selects nothing without recordings", list.filter((b) => !b.recorded), null, null],
  ])("%s", async (_case, broadcasts, selected, expected) => {
    const stores = await signedIn(() => json({ archived_broadcasts: broadcasts }));
    stores.archiveStore.setState({ selectedID: selected, errors: ["alt"] });

    await stores.archiveStore.getState().load();

    expect(stores.archiveStore.getState()).toMatchObject({
      selectedID: expected,
      errors: [],
      loading: false,
    });
    expect(stores.archiveStore.getState().items.map((b) => b.id)).toEqual(broadcasts.map((b) => b.id));
  });

  it("orders recordings newest first and scheduled ones oldest first, equal starts in list order", async () => {
    const { recordedNewestFirst, scheduledOldestFirst } = await import("../../src/stores/archiveOrder");
    const { toBroadcast } = await import("../../src/api/mapping");
    const broadcasts = list.map(toBroadcast);
    expect(recordedNewestFirst(broadcasts).map((b) => b.id)).toEqual([3, 5, 1]);
    expect(scheduledOldestFirst(broadcasts).map((b) => b.id)).toEqual([4, 2]);
  });

  it.each<[string, ServiceAnswer, string[], string | null]>([
    [
      "a 401 signs out and keeps the service's errors",
      json({ errors: ["Sitzung abgelaufen"] }, 401),
      ["Sitzung abgelaufen"],
      null,
    ],
    ["another failure keeps the session", json({ errors: ["Wartung"] }, 503), ["Wartung"], "t"],
    [
      "an answer without the list gives one error text without the error type",
      json({}),
      ['Die Antwort des Dienstes enthält keine Liste "archived_broadcasts".'],
      "t",
    ],
  ])("on failure: %s", async (_case, answer, errors, token) => {
    const stores = await signedIn(() => answer);
    stores.archiveStore.setState({ items: [{ id: 1 } as never] });

    await stores.archiveStore.getState().load();

    expect(stores.archiveStore.getState()).toMatchObject({ items: [], loading: false, errors });
    expect(stores.sessionStore.getState().token).toBe(token);
  });

  it("skips entries that are not records and gives odd pictures the default, saying so in the console", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const odd = [
      null,
      { ...list[0], image: false },
      "x",
      { ...list[1], image: "" },
      { ...list[2], image: "https://img.test/a.jpg" },
    ];
    const stores = await signedIn(() => json({ archived_broadcasts: odd }));

    await stores.archiveStore.getState().load();

    const { items, errors } = stores.archiveStore.getState();
    expect(errors).toEqual([]);
    expect(items.map((b) => [b.id, b.image.versions, b.image.fallback])).toEqual([
      [1, [], false],
      [2, [], false],
      [3, [], false],
    ]);
    expect(warn).toHaveBeenCalledTimes(5);
  });

  it("does nothing while signed out", async () => {
    serveHttp(bridge, () => json({ archived_broadcasts: list }));
    const stores = await loadStores();
    await stores.archiveStore.getState().load();
    expect(stores.archiveStore.getState().lastUpdate).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it.each([
    ["a list", json({ archived_broadcasts: list })],
    ["a 401", json({ errors: ["abgelaufen"] }, 401)],
  ])("drops %s that answers a request from before a sign-out", async (_case, answer) => {
    const reply = deferred<ServiceAnswer>();
    const stores = await signedIn(() => reply.promise);
    const loading = stores.archiveStore.getState().load();

    stores.sessionStore.getState().setToken(null);
    stores.archiveStore.getState().reset();
    stores.sessionStore.getState().setToken("neu");
    reply.resolve(answer);
    await loading;

    expect(stores.archiveStore.getState()).toMatchObject({
      items: [],
      errors: [],
      loading: false,
      selectedID: null,
    });
    expect(stores.sessionStore.getState().token).toBe("neu");
  });
});

describe("remove", () => {
  async function withList(respondToDelete: () => ServiceAnswer | Promise<ServiceAnswer>) {
    const stores = await signedIn((request) =>
      request.method === "DELETE" ? respondToDelete() : json({ archived_broadcasts: list }),
    );
    await stores.archiveStore.getState().load();
    return stores;
  }

  it("takes the broadcast out at once and deletes it online", async () => {
    const stores = await withList(() => ({ status: 204 }));
    stores.archiveStore.getState().remove(3);
    expect(stores.archiveStore.getState().items.map((b) => b.id)).toEqual([1, 2, 4, 5]);
    expect(stores.archiveStore.getState().selectedID).toBe(3);
    expect(bridge.argsOf("plugin:http|fetch").at(-1)).toMatchObject({
      clientConfig: { method: "DELETE", url: "https://www.movra.de/app_api/v1/archived_broadcasts/3.json" },
    });
  });

  it("sends no deletion for a broadcast that is not listed", async () => {
    const stores = await withList(() => ({ status: 204 }));
    const requests = bridge.argsOf("plugin:http|fetch").length;
    stores.archiveStore.getState().remove(99);
    expect(bridge.argsOf("plugin:http|fetch")).toHaveLength(requests);
  });

  it.each([
    [401, null],
    [500, "t"],
  ])("a deletion answered with %i leaves the token %s", async (status, token) => {
    const answered = deferred<void>();
    const stores = await withList(() => {
      answered.resolve();
      return json({ errors: ["x"] }, status);
    });
    stores.archiveStore.getState().remove(1);
    await answered.promise;
    await new Promise((resolve) => setTimeout(resolve));
    expect(stores.sessionStore.getState().token).toBe(token);
  });
});
