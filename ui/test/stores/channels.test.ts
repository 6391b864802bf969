import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp, type Responder } from "../support/fakeService";
import { loadStores } from "../support/freshModules";

const NOW = Date.UTC(2024, 2, 5, 12, 0, 0);
const stored = {
  items: [{ id: 1, name: "Alt", recordable: true, logo: {}, logoInverted: {} }],
  lastUpdate: 1,
};

let bridge: FakeBridge;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  localStorage.clear();
  localStorage.setItem("session", '{"state":{"token":"t","user":null},"version":0}');
  localStorage.setItem("channels", JSON.stringify({ state: stored, version: 0 }));
  bridge = installFakeBridge();
});

afterEach(() => {
  vi.useRealTimers();
});

async function loadWith(respond: Responder) {
  serveHttp(bridge, respond);
  const { channelsStore, sessionStore } = await loadStores();
  await channelsStore.getState().load();
  return { channels: channelsStore.getState(), sessionStore };
}

it("maps the answer and stamps the load's start", async () => {
  const { channels } = await loadWith(() =>
    json({ channels: [{ id: 5, name: "Das Erste", logo_inverted: { id: 9 } }] }),
  );
  expect(channels.items).toEqual([
    expect.objectContaining({
      id: 5,
      name: "Das Erste",
      recordable: false,
      logoInverted: expect.objectContaining({ id: 9 }),
    }),
  ]);
  expect(channels).toMatchObject({ loading: false, lastUpdate: NOW });
  expect(JSON.parse(localStorage.getItem("channels")!).state.lastUpdate).toBe(NOW);
});

it.each([
  ["an unauthorised answer", () => json({ errors: ["nope"] }, 401)],
  ["an answer without a channel list", () => json({ broadcasts: [] })],
  ["a transport failure", () => Promise.reject("offline")],
])("drops the cached list on %s, keeps the stamp and the session", async (_case, respond) => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  const { channels, sessionStore } = await loadWith(respond as Responder);
  expect(channels).toMatchObject({ items: [], loading: false, lastUpdate: NOW });
  expect(sessionStore.getState().token).toBe("t");
  expect(console.error).toHaveBeenCalled();
});

it("looks channels up from the list held now, without loading a fresh list again", async () => {
  localStorage.setItem("channels", JSON.stringify({ state: { ...stored, lastUpdate: NOW }, version: 0 }));
  serveHttp(bridge, () => json({ channels: [] }));
  const { channelsStore } = await loadStores();
  expect(channelsStore.getState().findChannel(1)?.name).toBe("Alt");
  expect(channelsStore.getState().findChannel(2)).toBeUndefined();
  expect(channelsStore.getState().findChannel(null)).toBeUndefined();
  expect(bridge.calls).toEqual([]);
});

it("starts no second load while one is under way", async () => {
  serveHttp(bridge, () => new Promise(() => undefined));
  const { channelsStore } = await loadStores();
  void channelsStore.getState().load();
  void channelsStore.getState().load();
  await Promise.resolve();
  expect(bridge.argsOf("plugin:http|fetch")).toHaveLength(1);
});
