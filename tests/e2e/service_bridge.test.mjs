// The page reaches a loopback service through the program's native HTTP bridge.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDriver, Session } from "./webdriver.mjs";

const binary = process.env.MOVRA_BINARY;
const origin = new URL(process.env.MOVRA_SERVICE_ORIGIN);
const home = mkdtempSync(join(tmpdir(), "movra-e2e-bridge-"));
const seen = [];
let driver;
let service;

before(async () => {
  service = createServer((request, response) => {
    seen.push({ method: request.method, url: request.url, headers: request.headers });
    if (request.url === "/app_api/v1/channels.json") {
      response.writeHead(200, { "Content-Type": "application/json", "Set-Cookie": "s=1; Path=/" });
      response.end(JSON.stringify({ channels: [{ id: 1, name: "Das Erste" }] }));
    } else {
      response.writeHead(404, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ errors: ["Nicht gefunden"] }));
    }
  });
  await new Promise((resolve) => service.listen(Number(origin.port), origin.hostname, resolve));
  driver = await startDriver({ XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") });
});

after(() => {
  driver?.stop();
  service?.close();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// Runs the page's fetch-like bridge function through the raw commands.
const FETCH = `
  const [url, headers, done] = arguments;
  const ipc = window.__MOVRA_IPC__;
  (async () => {
    const rid = await ipc.invoke("plugin:http|fetch",
      { clientConfig: { method: "GET", url, headers, data: null } });
    const head = await ipc.invoke("plugin:http|fetch_send", { rid });
    let body = "";
    for (;;) {
      const chunk = await ipc.invoke("plugin:http|fetch_read_body", { rid: head.rid });
      body += atob(chunk.data);
      if (chunk.done) break;
    }
    return { status: head.status, statusText: head.statusText, body };
  })().then(done, (error) => done({ error: String(error) }));`;

// Reads a body through the address of the app's origin that fetch_read_body names in stream mode;
// then tries that address again, and the same id under another secret.
const STREAM = `
  const [url, done] = arguments;
  const ipc = window.__MOVRA_IPC__;
  (async () => {
    const rid = await ipc.invoke("plugin:http|fetch",
      { clientConfig: { method: "GET", url, headers: [], data: null } });
    const head = await ipc.invoke("plugin:http|fetch_send", { rid });
    const named = await ipc.invoke("plugin:http|fetch_read_body", { rid: head.rid, stream: true });
    const body = await (await fetch(named.url)).text();
    const again = (await fetch(named.url)).status;
    const guessed = (await fetch(named.url.replace(/[^/]+$/, "0".repeat(64)))).status;
    return { url: named.url, body, again, guessed };
  })().then(done, (error) => done({ error: String(error) }));`;

test("service requests go through the native bridge, bound by the HTTP scope", async () => {
  const session = await Session.open(driver, binary);
  try {
    await session.waitForPage();
    const headers = [["Accept", "application/json"], ["User-Agent", "MOVRADownloader/2.0.0 (Linux x86_64)"]];
    const channels = await session.executeAsync(FETCH, [`${origin.origin}/app_api/v1/channels.json`, headers]);
    assert.deepEqual(channels, {
      status: 200,
      statusText: "OK",
      body: JSON.stringify({ channels: [{ id: 1, name: "Das Erste" }] }),
    });
    assert.equal(seen.at(-1).headers["user-agent"], "MOVRADownloader/2.0.0 (Linux x86_64)");

    const again = await session.executeAsync(FETCH, [`${origin.origin}/app_api/v1/channels.json`, []]);
    assert.equal(again.status, 200);
    assert.equal(seen.at(-1).headers.cookie, "s=1");

    const streamed = await session.executeAsync(STREAM, [`${origin.origin}/app_api/v1/channels.json`]);
    assert.match(streamed.url ?? streamed.error, /^\/\.plugin\/http\/body\/\d+\/[0-9a-f]{64}$/);
    assert.deepEqual(
      { body: streamed.body, again: streamed.again, guessed: streamed.guessed },
      { body: JSON.stringify({ channels: [{ id: 1, name: "Das Erste" }] }), again: 404, guessed: 404 },
      "a body is read once, and only under its own secret",
    );

    const elsewhere = await session.executeAsync(FETCH, ["https://example.com/app_api/v1/channels.json", []]);
    assert.deepEqual(elsewhere, {
      error: "url not allowed on the configured scope: https://example.com/app_api/v1/channels.json",
    });
  } finally {
    await session.close();
  }
});
