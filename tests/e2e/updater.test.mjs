// The page's update commands against a loopback update server: only a correctly signed bundle
// replaces the program file.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDriver, Session } from "./webdriver.mjs";

const updateHost = new URL(process.env.MOVRA_UPDATE_HOST);
const secretKey = process.env.MOVRA_UPDATE_SECRET_KEY;
const home = mkdtempSync(join(tmpdir(), "movra-e2e-updater-"));
const program = join(home, "movra-downloader");
const bundle = Buffer.from("#!/bin/sh\necho 'Movra Downloader 2.0.1'\n");
let manifest;
let requestedPath;
let driver;
let server;

function signature(key, file) {
  execFileSync("minisign", ["-S", "-s", key, "-m", file, "-x", `${file}.minisig`, "-t", "2.0.1"], {
    stdio: "ignore",
  });
  return readFileSync(`${file}.minisig`).toString("base64");
}

before(async () => {
  copyFileSync(process.env.MOVRA_BINARY, program);
  execFileSync("chmod", ["755", program]);
  const bundleFile = join(home, "bundle");
  writeFileSync(bundleFile, bundle);
  const strangerKey = join(home, "stranger.key");
  execFileSync("minisign", ["-G", "-W", "-p", join(home, "stranger.pub"), "-s", strangerKey], {
    stdio: "ignore",
  });
  const manifestFor = (key) => ({
    version: "2.0.1",
    notes: "Fehlerbehebungen",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: {
      "linux-x86_64": { url: `${updateHost.origin}/bundle`, signature: signature(key, bundleFile) },
    },
  });
  manifest = { stranger: manifestFor(strangerKey), release: manifestFor(secretKey) };
  server = createServer((request, response) => {
    if (request.url === "/bundle") {
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      response.end(bundle);
      return;
    }
    requestedPath = request.url;
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify(manifest.current));
  });
  await new Promise((resolve) => server.listen(Number(updateHost.port), updateHost.hostname, resolve));
  driver = await startDriver({ XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") });
});

after(() => {
  driver?.stop();
  server?.close();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

const UPDATE = `
  const done = arguments[arguments.length - 1];
  const ipc = window.__MOVRA_IPC__;
  (async () => {
    const update = await ipc.invoke("plugin:updater|check", {});
    const events = [];
    const onEvent = ipc.transformCallback((message) => events.push(message.event));
    await ipc.invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent });
    return { version: update.version, events };
  })().then(done, (error) => done({ error: String(error) }));`;

test("an update is installed only when its signature verifies", async () => {
  const session = await Session.open(driver, program);
  try {
    await session.waitForPage();

    manifest.current = manifest.stranger;
    assert.deepEqual(await session.executeAsync(UPDATE), {
      error: "the update was signed with another key",
    });
    assert.equal(requestedPath, "/downloader/updates/v2/linux/x86_64/2.0.0");
    assert.notDeepEqual(readFileSync(program), bundle);

    manifest.current = manifest.release;
    const installed = await session.executeAsync(UPDATE);
    assert.equal(installed.version, "2.0.1");
    assert.deepEqual(installed.events.slice(0, 1), ["Started"]);
    assert.equal(installed.events.at(-1), "Finished");
    assert.deepEqual(readFileSync(program), bundle);
  } finally {
    await session.close();
  }
});
