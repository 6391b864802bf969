import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { httpFetch } from "../../src/shell/http";
import { deferred, installFakeBridge, type FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function answerRequest(rid = 7) {
  bridge.handle("plugin:http|fetch", () => rid);
}

describe("httpFetch", () => {
  it("sends method, url, header pairs and the body as base64 of its UTF-8 bytes", async () => {
    answerRequest();
    bridge.handle("plugin:http|fetch_send", () => ({
      status: 204,
      statusText: "No Content",
      url: "u",
      headers: [],
      rid: 8,
    }));

    await httpFetch("https://svc.test/a", { method: "POST", headers: { "X-A": "1" }, body: "Grüße" });
    await httpFetch("https://svc.test/b");

    expect(bridge.argsOf("plugin:http|fetch")).toEqual([
      {
        clientConfig: {
          method: "POST",
          url: "https://svc.test/a",
          headers: [["X-A", "1"]],
          data: "R3LDvMOfZQ==",
        },
      },
      { clientConfig: { method: "GET", url: "https://svc.test/b", headers: [], data: null } },
    ]);
    expect(bridge.argsOf("plugin:http|fetch_send")).toEqual([{ rid: 7 }, { rid: 7 }]);
  });

  it("reads the body whole from the address the native side names, as UTF-8", async () => {
    answerRequest();
    bridge.handle("plugin:http|fetch_send", () => ({
      status: 200,
      statusText: "OK",
      url: "https://svc.test/final",
      headers: [
        ["Content-Type", "application/json"],
        ["X-Many", "1"],
        ["X-Many", "2"],
      ],
      rid: 9,
    }));
    bridge.handle("plugin:http|fetch_read_body", () => ({ url: "/.plugin/http/body/9/s3cr3t" }));
    const fetched = vi.fn(async () => new Response(new TextEncoder().encode('{"a":"ä"}')));
    vi.stubGlobal("fetch", fetched);

    const response = await httpFetch("https://svc.test/start");

    expect(response).toMatchObject({
      status: 200,
      statusText: "OK",
      url: "https://svc.test/final",
      ok: true,
    });
    expect(response.headers.get("content-type")).toBe("application/json");
    expect(response.headers.get("x-many")).toBe("1, 2");
    expect(await response.json()).toEqual({ a: "ä" });
    expect(await response.text()).toBe('{"a":"ä"}');
    expect(bridge.argsOf("plugin:http|fetch_read_body")).toEqual([{ rid: 9, stream: true }]);
    expect(fetched).toHaveBeenCalledTimes(1);
    expect(fetched.mock.calls[0]).toEqual(["/.plugin/http/body/9/s3cr3t", { signal: undefined }]);
  });

  it("joins a body that arrives in many pieces, a character cut between two of them", async () => {
    const text = `{"a":"${"x".repeat(70_000)}ä${"y".repeat(200_000)}"}`;
    const bytes = new TextEncoder().encode(text);
    const cut = bytes.indexOf(0xc3) + 1;
    const pieces = [bytes.subarray(0, 5), bytes.subarray(5, cut), bytes.subarray(cut, cut + 1), bytes.subarray(cut + 1)];
    answerRequest();
    bridge.handle("plugin:http|fetch_send", () => ({ status: 200, statusText: "OK", url: "u", headers: [], rid: 9 }));
    bridge.handle("plugin:http|fetch_read_body", () => ({ url: "/.plugin/http/body/9/s" }));
    vi.stubGlobal("fetch", async () => new Response(new ReadableStream({ pull: (c) => (pieces.length ? c.enqueue(pieces.shift()) : c.close()) })));

    const response = await httpFetch("https://svc.test/");

    expect(await response.text()).toBe(text);
  });

  it.each([
    ["the engine cannot load it", () => Promise.reject(new TypeError("Load failed"))],
    ["the address is refused", () => Promise.resolve(new Response(null, { status: 404 }))],
    [
      "the body breaks off",
      () => Promise.resolve(new Response(new ReadableStream({ pull: (controller) => controller.error(new TypeError("x")) }))),
    ],
  ])("reports a body that did not arrive whole when %s", async (_, fetched) => {
    answerRequest();
    bridge.handle("plugin:http|fetch_send", () => ({ status: 200, statusText: "OK", url: "u", headers: [], rid: 9 }));
    bridge.handle("plugin:http|fetch_read_body", () => ({ url: "/.plugin/http/body/9/s" }));
    vi.stubGlobal("fetch", fetched);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);

    const response = await httpFetch("https://svc.test/");

    await expect(response.bytes()).rejects.toThrow("Die Antwort des Dienstes kam nicht vollständig an.");
  });

  it.each([199, 300, 404])("reports status %i as not ok", async (status) => {
    answerRequest();
    bridge.handle("plugin:http|fetch_send", () => ({
      status,
      statusText: "",
      url: "u",
      headers: [],
      rid: 8,
    }));
    expect((await httpFetch("https://svc.test/")).ok).toBe(false);
  });

  it("sends nothing when the signal has already fired", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(httpFetch("https://svc.test/", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
    expect(bridge.calls).toEqual([]);
  });

  it("cancels the request when the signal fires while waiting for the answer", async () => {
    const answer = deferred<unknown>();
    answerRequest(7);
    bridge.handle("plugin:http|fetch_send", () => answer.promise);
    bridge.handle("plugin:http|fetch_cancel", () => {
      answer.reject("request cancelled");
      return null;
    });
    const controller = new AbortController();

    const response = httpFetch("https://svc.test/", { signal: controller.signal });
    await waitFor(() => bridge.argsOf("plugin:http|fetch_send").length === 1);
    controller.abort();

    await expect(response).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.argsOf("plugin:http|fetch_cancel")).toEqual([{ rid: 7 }]);
  });

  it("cancels the body when the signal fires while it is read", async () => {
    answerRequest(7);
    bridge.handle("plugin:http|fetch_send", () => ({ status: 200, statusText: "OK", url: "u", headers: [], rid: 9 }));
    bridge.handle("plugin:http|fetch_read_body", () => ({ url: "/.plugin/http/body/9/s" }));
    bridge.handle("plugin:http|fetch_cancel_body", () => null);
    let fetchSignal: AbortSignal | undefined;
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) => {
      fetchSignal = init.signal ?? undefined;
      return new Promise(() => undefined);
    });
    const controller = new AbortController();

    const response = await httpFetch("https://svc.test/", { signal: controller.signal });
    const text = response.text();
    await waitFor(() => fetchSignal !== undefined);
    controller.abort();

    await expect(text).rejects.toMatchObject({ name: "AbortError" });
    expect(fetchSignal?.aborted).toBe(true);
    expect(bridge.argsOf("plugin:http|fetch_cancel_body")).toEqual([{ rid: 9 }]);
    expect(bridge.argsOf("plugin:http|fetch_cancel")).toEqual([]);
  });

  it("passes a refusal of the native side on unchanged", async () => {
    bridge.handle("plugin:http|fetch", () => {
      throw "url not allowed on the configured scope: http://svc.test/";
    });
    await expect(httpFetch("http://svc.test/")).rejects.toBe(
      "url not allowed on the configured scope: http://svc.test/",
    );
  });
});

async function waitFor(condition: () => boolean): Promise<void> {
  for (let turn = 0; turn < 100 && !condition(); turn++) await Promise.resolve();
  expect(condition()).toBe(true);
}
