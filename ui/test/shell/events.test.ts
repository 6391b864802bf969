import { beforeEach, expect, it, vi } from "vitest";
import { listen } from "../../src/shell/events";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
});

it("subscribes with a page callback and delivers the shell's event object to the handler", async () => {
  bridge.handle("plugin:event|listen", () => 42);
  const handler = vi.fn();

  await listen("download:progress", handler);

  const [args] = bridge.argsOf("plugin:event|listen");
  expect(args).toEqual({ event: "download:progress", target: { kind: "Any" }, handler: expect.any(Number) });
  const event = { event: "download:progress", payload: { id: 1 }, id: 42 };
  bridge.deliver(args!.handler as number, event);
  expect(handler).toHaveBeenCalledWith(event);
});

it("unsubscribes with the shell's subscription id and stops delivering", async () => {
  bridge.handle("plugin:event|listen", () => 42);
  bridge.handle("plugin:event|unlisten", () => null);
  const handler = vi.fn();

  const unlisten = await listen("download:paused", handler);
  await unlisten();

  expect(bridge.argsOf("plugin:event|unlisten")).toEqual([{ event: "download:paused", eventId: 42 }]);
  expect(bridge.callbacks.size).toBe(0);
});

it("drops the page callback when the subscription is refused", async () => {
  await expect(listen("download:error", vi.fn())).rejects.toBe("command plugin:event|listen not found");
  expect(bridge.callbacks.size).toBe(0);
});
