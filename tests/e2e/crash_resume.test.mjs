// A large download while the program is killed again and again, in the real program against the
// service simulator: each start in the same home picks the download up from its part file, and in
// the end the file is whole, nothing is left over and the download is recorded once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Harness, signIn, until } from "./harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const TITLE = "Sternstunden der Oper";
// Some 6.6 MB at this rate: half a minute of transfer, spread over the program's runs.
const RATE = 200000;
const KILLS = 12;
const EARLY_KILLS = 3;
const SEED = 0x6d6f7672;

let harness;
const scratch = mkdtempSync(join(tmpdir(), "movra-e2e-crash-resume-"));

before(async () => {
  harness = await Harness.start("crash_resume");
});

after(async () => {
  await harness?.stop();
  rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// mulberry32: small, seeded, and the same sequence on every run.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// When each run of the program ends: most runs once the part file has grown past a mark, the
// marks spread over the download in rising order; some runs a moment after the page came up,
// before or while the download is picked up again.
function killPlan(next) {
  const early = new Set();
  while (early.size < EARLY_KILLS) early.add(Math.floor(next() * KILLS));
  const kinds = Array.from({ length: KILLS }, (_, index) => (early.has(index) ? "early" : "bytes"));
  const marks = KILLS - EARLY_KILLS;
  const span = 0.88 / marks;
  let mark = 0;
  return kinds.map((kind) =>
    kind === "early"
      ? { kind, afterMs: Math.floor(next() * 1500) }
      : { kind, share: 0.04 + span * mark++ + span * 0.8 * next() },
  );
}

async function recordedRecording(service, title) {
  const archive = await service.archive();
  const recorded = archive
    .filter((entry) => entry.recorded)
    .sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
  const entry = recorded.find((candidate) => candidate.title === title);
  assert.ok(entry, `the archive holds "${title}"`);
  return { entry, item: `${RECORDED}:nth-child(${recorded.indexOf(entry) + 1})` };
}

// Saves the window with the download's row scrolled into view.
async function snapshot(program, name, item) {
  await program.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", [item]);
  await program.keep(name);
}

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

async function stored(program, key) {
  return (await program.execute("return JSON.parse(localStorage.getItem(arguments[0]));", [key]))?.state;
}

// A program started again in the home is signed in from its stored session and lists the archive.
async function restarted(home) {
  const program = await harness.startProgram({ home });
  await until(
    async () => (await program.present(".archive-item")) || (await program.present(".login form")),
    "the archive or the login form",
    30000,
  );
  assert.ok(!(await program.present(".login form")), "the program kept its session");
  return program;
}

test("a download survives a dozen kills of the program and completes with the service's bytes", async () => {
  const home = join(scratch, "home");
  const { entry, item } = await recordedRecording(harness.service, TITLE);
  const file = entry.files.find((candidate) => candidate.quality === "ad");
  const url = new URL(file.file);
  const name = decodeURIComponent(url.pathname.split("/").at(-1));
  const target = join(home, "Downloads", name);
  const part = `${target}.part`;
  const source = Buffer.from(await (await fetch(file.file)).arrayBuffer());
  const partSize = () => (existsSync(part) ? statSync(part).size : 0);
  const fileRequests = async () =>
    (await harness.service.requests()).filter((request) => request.path === url.pathname);

  // The harness's reset ends every session, so it comes first and only once.
  await harness.service.reset();
  let program = await harness.startProgram({ home });
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(item);
  assert.equal((await program.texts(`${item} > span b`))[0], TITLE);
  await harness.service.setFaults({ rate: RATE });
  const buttons = await program.texts(`${item} .archive-item-buttons li`);
  await program.click(`${item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
  await program.waitFor(`${item} .archive-item-download`);

  const plan = killPlan(random(SEED));
  let kept = 0;
  const keptSizes = [0];
  for (const [index, kill] of plan.entries()) {
    if (index > 0) {
      const earlier = (await fileRequests()).length;
      program = await restarted(home);
      if (kill.kind === "bytes") {
        // With bytes on disk, the program asks for the rest and nothing before it.
        const asked = await until(
          async () => (await fileRequests())[earlier],
          `the request after restart ${index}`,
          30000,
        );
        const range = kept > 0 ? `bytes=${kept}-` : undefined;
        assert.equal(asked.headers.range, range, `the request after restart ${index}`);
      }
    }
    if (kill.kind === "bytes") {
      const mark = Math.floor(kill.share * source.length);
      await until(() => partSize() >= mark, `${mark} bytes in the part file`, 60000);
    } else {
      await sleep(kill.afterMs);
    }
    if (index === 2) await snapshot(program, "before-kill", item);
    await harness.killProgram(program);

    const size = partSize();
    assert.ok(size >= kept, `the part file did not shrink (${size} after ${kept})`);
    assert.ok(size < source.length, "the download was not complete yet");
    assert.ok(!existsSync(target), "no file before the download is complete");
    assert.ok(readFileSync(part).equals(source.subarray(0, size)), `the part file holds the first ${size} bytes`);
    kept = size;
    keptSizes.push(size);
  }

  program = await restarted(home);
  await snapshot(program, "after-kills", item);
  await until(
    async () => (await program.texts(`${item} small b`))[0] === "Heruntergeladen",
    "the download to complete",
    90000,
  );
  await snapshot(program, "completed", item);

  assert.ok(readFileSync(target).equals(source), "the file holds the service's bytes");
  assert.equal(sha256(readFileSync(target)), sha256(source));
  assert.deepEqual(readdirSync(join(home, "Downloads")), [name], "no part file is left over");
  assert.deepEqual((await stored(program, "downloads")).items, []);
  const history = (await stored(program, "download-history")).entries;
  assert.deepEqual(
    history.map((recorded) => recorded.id),
    [entry.id],
    "the history holds the download once",
  );

  // Every request went on from what a killed run had left in the part file, never from further
  // back, and was answered with the rest of the file.
  const requests = await fileRequests();
  assert.ok(requests.length > plan.filter((kill) => kill.kind === "bytes").length);
  let previous = 0;
  for (const request of requests) {
    const offset = Number(/^bytes=(\d+)-$/.exec(request.headers.range ?? "")?.[1] ?? 0);
    assert.ok(keptSizes.includes(offset) && offset >= previous, `a request asked from ${request.headers.range}`);
    assert.equal(request.status, offset > 0 ? 206 : 200);
    previous = offset;
  }

  const announcement = `Movra Downloader|Download abgeschlossen|${TITLE} wurde erfolgreich heruntergeladen`;
  await until(() => harness.notifications.notifications().includes(announcement), "the notification");
  assert.equal(harness.notifications.notifications().filter((line) => line === announcement).length, 1);
});
