import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  vi.resetModules();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

async function userAgentAfterInit(platform: string): Promise<string> {
  vi.stubGlobal("navigator", { ...navigator, platform });
  const { initUserAgent } = await import("../../src/api/userAgent");
  const { requestHeaders } = await import("../../src/api/request");
  await initUserAgent();
  return requestHeaders()["User-Agent"]!;
}

it.each([
  ["Linux x86_64", "x86_64", "MOVRADownloader/2.1.0 (Linux x86_64)"],
  ["Win32", "x86_64", "MOVRADownloader/2.1.0 (Win32)"],
  ["MacIntel", "aarch64", "MOVRADownloader/2.1.0 (MacARM)"],
  ["MacIntel", "x86_64", "MOVRADownloader/2.1.0 (MacIntel)"],
])("on %s (%s) sends %s", async (platform, arch, expected) => {
  bridge.handle("plugin:app|version", () => "2.1.0");
  bridge.handle("os_arch", () => arch);
  expect(await userAgentAfterInit(platform)).toBe(expected);
  expect(bridge.argsOf("os_arch")).toHaveLength(platform.startsWith("Mac") ? 1 : 0);
});

it.each([
  ["the version", "Linux x86_64"],
  ["the architecture", "MacIntel"],
])("keeps the default when asking for %s fails", async (_case, platform) => {
  bridge.handle("plugin:app|version", () =>
    platform.startsWith("Mac") ? "2.1.0" : Promise.reject("no version"),
  );
  expect(await userAgentAfterInit(platform)).toBe("MOVRADownloader/2.0.0");
});
