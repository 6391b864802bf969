// The page starts a local player through the real program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDriver, Session } from "./webdriver.mjs";

const binary = process.env.MOVRA_BINARY;
const home = mkdtempSync(join(tmpdir(), "movra-e2e-playback-"));
const players = join(home, "bin");
const record = join(home, "player-arguments");
let driver;

before(async () => {
  mkdirSync(players);
  const player = join(players, "mpv");
  writeFileSync(player, `#!/bin/sh\nprintf '%s\\n' "$#" "$1" > '${record}'\n`);
  chmodSync(player, 0o755);
  driver = await startDriver({
    PATH: `${players}:${process.env.PATH}`,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
  });
});

after(() => {
  driver?.stop();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

const INVOKE = `
  const [cmd, args, done] = arguments;
  window.__MOVRA_IPC__.invoke(cmd, args).then(
    (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`;

test("the page's playback call starts the player found on PATH", async () => {
  const session = await Session.open(driver, binary);
  try {
    await session.waitForPage();
    const url = "https://cdn.example.org/rec/123.mp4?token=a b&x='1'";
    const answer = await session.executeAsync(INVOKE, ["open_linux_playback", { url }]);
    assert.deepEqual(answer, { ok: true, value: null });
    for (let i = 0; i < 100 && !existsSync(record); i++) await sleep(50);
    assert.equal(readFileSync(record, "utf8"), `1\n${url}\n`);

    const refused = await session.executeAsync(INVOKE, ["open_linux_playback", { url: "-x" }]);
    assert.deepEqual(refused, { ok: false, error: "only absolute http(s) URLs can be played" });
  } finally {
    await session.close();
  }
});
