// The development build under Xvfb: the window loads the page from Vite's development server, and
// that origin gets the IPC bridge and the app's permissions as the embedded page does.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDriver, Session } from "./webdriver.mjs";

const binary = process.env.MOVRA_BINARY;
const uiDir = process.env.MOVRA_UI_DIR;
const devUrl = process.env.MOVRA_DEV_URL;
const artifacts = process.env.MOVRA_E2E_ARTIFACTS;
const home = mkdtempSync(join(tmpdir(), "movra-e2e-dev-"));
let devServer;
let driver;
let session;

async function answers(url) {
  try {
    return (await fetch(url)).ok;
  } catch {
    return false;
  }
}

function invoke(command, args = {}) {
  return session.executeAsync(
    `const [command, args, done] = arguments;
     window.__MOVRA_IPC__.invoke(command, args).then((value) => done({ value }), (error) => done({ error }));`,
    [command, args],
  );
}

before(async () => {
  assert.ok(binary && uiDir && devUrl, "MOVRA_BINARY, MOVRA_UI_DIR and MOVRA_DEV_URL are set");
  const port = new URL(devUrl).port;
  devServer = spawn(join(uiDir, "node_modules/.bin/vite"), ["--port", port, "--strictPort"], {
    cwd: uiDir,
    stdio: ["ignore", "ignore", "inherit"],
  });
  for (let attempt = 0; attempt < 150 && !(await answers(devUrl)); attempt++) {
    assert.equal(devServer.exitCode, null, `the development server could not listen on port ${port}`);
    await sleep(100);
  }
  driver = await startDriver({
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
  });
  session = await Session.open(driver, binary);
  await session.waitForPage();
});

after(async () => {
  await session?.close().catch(() => undefined);
  driver?.stop();
  devServer?.kill();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

test("the window shows the page of the development server, with the app's rights", async () => {
  assert.equal(await session.execute("return location.origin;"), new URL(devUrl).origin);
  assert.equal(await session.execute("return !!document.querySelector('.login form');"), true);
  assert.deepEqual(await invoke("plugin:app|version"), { value: "2.0.0" });
  assert.deepEqual(await invoke("os_arch"), { value: "x86_64" });
  if (artifacts) {
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "dev-page.png"), await session.screenshot());
  }
});

test("the window does not leave the development server's origin", async () => {
  await session.execute("location.href = 'http://127.0.0.1:9/elsewhere';");
  await sleep(500);
  assert.equal(await session.execute("return location.origin;"), new URL(devUrl).origin);
  assert.deepEqual(await invoke("plugin:app|version"), { value: "2.0.0" });
});
