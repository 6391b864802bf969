import { beforeEach, expect, it, vi } from "vitest";
import { updateAtStart } from "../../src/startup/updateAtStart";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  bridge.handle("plugin:updater|download_and_install", () => null);
  bridge.handle("plugin:process|restart", () => null);
});

const QUESTION = {
  message: "Updates wurden heruntergeladen. Möchtest du den Movra Downloader jetzt neu starten?",
  title: "Updates wurden heruntergeladen",
  buttons: { OkCancelCustom: ["Ja", "Nein"] },
};

it.each([
  ["no update is offered", null, undefined, ["plugin:updater|check"]],
  [
    "the user agrees to restart",
    { rid: 12, version: "2.0.1" },
    "Ja",
    [
      "plugin:updater|check",
      "plugin:updater|download_and_install",
      "plugin:dialog|message",
      "plugin:process|restart",
    ],
  ],
  [
    "the user declines",
    { rid: 12, version: "2.0.1" },
    "Nein",
    ["plugin:updater|check", "plugin:updater|download_and_install", "plugin:dialog|message"],
  ],
])("when %s, sends exactly what that needs", async (_case, offer, answer, commands) => {
  bridge.handle("plugin:updater|check", () => offer);
  bridge.handle("plugin:dialog|message", () => answer);
  const console = vi.spyOn(globalThis.console, "error");
  await updateAtStart();
  expect(bridge.calls.map((call) => call.cmd)).toEqual(commands);
  expect(console).not.toHaveBeenCalled();
  if (offer) {
    expect(bridge.argsOf("plugin:updater|check")).toEqual([{}]);
    expect(bridge.argsOf("plugin:updater|download_and_install")).toEqual([
      { rid: 12, onEvent: expect.any(Number) },
    ]);
    expect(bridge.argsOf("plugin:dialog|message")).toEqual([QUESTION]);
  }
});

it.each([
  ["the check", "plugin:updater|check"],
  ["the download", "plugin:updater|download_and_install"],
  ["the restart", "plugin:process|restart"],
])("writes a failure of %s to the console and settles", async (_case, failing) => {
  bridge.handle("plugin:updater|check", () => ({ rid: 3 }));
  bridge.handle("plugin:dialog|message", () => "Ja");
  bridge.handle(failing, () => Promise.reject("endpoint unreachable"));
  const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => undefined);
  await updateAtStart();
  expect(console).toHaveBeenCalledWith("Update check failed", "endpoint unreachable");
  expect(bridge.calls.at(-1)!.cmd).toBe(failing);
});
