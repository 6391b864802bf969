// Failed downloads in the real program against the service simulator. One whose connection the
// service cuts midway: the part file and the listed item stay, paused with the reason, while the
// queue goes on; they are still there after a restart, nothing resumes them by itself, and the
// user's resume completes the file with the service's bytes. A download folder that cannot be
// reached: every download into it waits with the reason, and the user is told once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Harness, answerDialog, signIn, until } from "./harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const CUT_AFTER = 2 * 1024 * 1024;
// Slow enough for progress reports before the cut, fast enough for a short test.
const RATE = 1000000;
// Slow enough to pause a download before it completes.
const SLOW = 50000;

let harness;
const scratch = mkdtempSync(join(tmpdir(), "movra-e2e-failed-download-"));

before(async () => {
  harness = await Harness.start("failed_download");
});

after(async () => {
  await harness?.stop();
  rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// A recording's smallest file: where the page puts it, its row and the service's bytes.
async function recording(archive, title, home) {
  const entry = archive.find((candidate) => candidate.title === title);
  assert.ok(entry, `the archive holds "${title}"`);
  const file = entry.files.find((candidate) => candidate.quality === "ad");
  const url = new URL(file.file);
  const name = decodeURIComponent(url.pathname.split("/").at(-1));
  const target = join(home, "Downloads", name);
  return {
    entry,
    name,
    urlPath: url.pathname,
    target,
    part: `${target}.part`,
    bytes: Buffer.from(await (await fetch(file.file)).arrayBuffer()),
    item: `${RECORDED}:nth-child(${archive.indexOf(entry) + 1})`,
  };
}

function formatBytes(bytes) {
  const units = ["Bytes", "KB", "MB", "GB"];
  const index = Math.min(units.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  const number = new Intl.NumberFormat("de-DE", { maximumFractionDigits: 2 }).format(bytes / 1024 ** index);
  return `${number} ${units[index]}`;
}

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

async function info(program, download) {
  return (await program.texts(`${download.item} small`))[0] ?? "";
}

async function waitForInfo(program, download, expected, timeoutMs = 30000) {
  await until(async () => (await info(program, download)) === expected, `"${expected}"`, timeoutMs).catch(
    async (error) => assert.fail(`${error.message}; the row shows "${await info(program, download)}"`),
  );
}

async function fileRequests(download) {
  return (await harness.service.requests()).filter((request) => request.path === download.urlPath);
}

async function stored(program, id) {
  const state = await program.execute("return JSON.parse(localStorage.getItem('downloads'));");
  return state?.state.items.find((item) => item.id === id);
}

async function clickAd(program, download) {
  const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
  await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
}

async function clickQuality(program, download) {
  await clickAd(program, download);
  await program.waitFor(`${download.item} .archive-item-download`);
}

async function waitForCompletion(program, download) {
  await until(
    async () => (await program.texts(`${download.item} small b`))[0] === "Heruntergeladen",
    `${download.name} to complete`,
    60000,
  );
}

// The recorded part of the archive, newest first as the page lists it.
async function recordedArchive() {
  return (await harness.service.archive())
    .filter((entry) => entry.recorded)
    .sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
}

// How many native message dialogs titled "Download" are on the screen.
function downloadDialogs() {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Download$"])
      .toString()
      .trim()
      .split("\n").length;
  } catch {
    return 0;
  }
}

async function snapshot(program, name, download) {
  await program.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", [download.item]);
  await program.keep(name);
}

test("a cut connection keeps the part file and the paused item with its reason, also after a restart, until the user resumes", async () => {
  await harness.service.reset();
  const home = join(scratch, "home");
  let program = await harness.startProgram({ home });
  const archive = await recordedArchive();
  const cut = await recording(archive, "Sternstunden der Oper", home);
  const next = await recording(archive, "Tagesbild", home);
  assert.ok(cut.bytes.length > CUT_AFTER && next.bytes.length < CUT_AFTER, "only the first file is cut");
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(cut.item);
  await harness.service.clearRequests();

  await harness.service.setFaults({ rate: RATE, drop_after: CUT_AFTER });
  await clickQuality(program, cut);
  await clickQuality(program, next);
  assert.equal(await info(program, next), "In Warteschlange");

  // The cut download waits with its reason and its bytes; the queue goes on with the next one.
  const failed = `Pausiert • Verbindung unterbrochen • ${formatBytes(CUT_AFTER)} / ${formatBytes(cut.bytes.length)}`;
  await waitForInfo(program, cut, failed);
  assert.ok(readFileSync(cut.part).equals(cut.bytes.subarray(0, CUT_AFTER)), "the part file holds the bytes received");
  assert.ok(await program.present(`${cut.item} button.play`), "the row offers to resume");
  await snapshot(program, "cut-download-paused", cut);
  await waitForCompletion(program, next);
  assert.ok(readFileSync(next.target).equals(next.bytes));
  assert.equal((await stored(program, cut.entry.id))?.error, "Verbindung unterbrochen");
  assert.equal((await fileRequests(cut)).length, 1, "nothing tried the cut download again");

  await harness.closeProgram(program);
  await harness.service.setFaults({});
  program = await harness.startProgram({ home });
  await program.waitFor(cut.item);
  await waitForInfo(program, cut, failed);
  // Long enough for the queue to have started whatever it was going to start.
  await sleep(2000);
  assert.equal((await fileRequests(cut)).length, 1, "a restart does not resume a failed download by itself");
  assert.equal(statSync(cut.part).size, CUT_AFTER);
  await snapshot(program, "cut-download-after-restart", cut);

  await program.click(`${cut.item} button.play`);
  await waitForCompletion(program, cut);
  const requests = await fileRequests(cut);
  assert.equal(requests.length, 2);
  assert.equal(requests[1].headers.range, `bytes=${CUT_AFTER}-`);
  assert.equal(requests[1].status, 206);
  assert.equal(sha256(readFileSync(cut.target)), sha256(cut.bytes), "the resumed file holds the service's bytes");
  assert.ok(!existsSync(cut.part));
  assert.deepEqual(readdirSync(join(home, "Downloads")).sort(), [cut.name, next.name].sort());
});

test("an unreachable download folder holds every download into it and tells the user once", async () => {
  await harness.service.reset();
  const home = join(scratch, "unreachable");
  const program = await harness.startProgram({ home });
  const archive = await recordedArchive();
  const [first, second, third] = [
    await recording(archive, "Tagesbild", home),
    await recording(archive, "Das Wetter", home),
    await recording(archive, "Kiebitz fragt nach", home),
  ];
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(first.item);

  // The first runs, slowly, and is paused by the user; the other two wait behind it.
  await harness.service.setFaults({ rate: SLOW });
  for (const download of [first, second, third]) await clickQuality(program, download);
  await until(async () => /^AD • .* \/ \d/.test(await info(program, first)), "the first progress report");
  await program.click(`${first.item} button.pause`);
  await until(async () => (await info(program, first)).startsWith("Pausiert • "), "the first download paused");
  const kept = statSync(first.part).size;

  // The folder goes away, as a pulled drive's does, and a file stands in its way.
  const folder = join(home, "Downloads");
  renameSync(folder, `${folder}-away`);
  writeFileSync(folder, "no folder");
  await harness.service.clearRequests();
  await program.click(`${first.item} button.play`);

  const reason = "Pausiert • Zielordner nicht erreichbar";
  await waitForInfo(program, first, `${reason} • ${formatBytes(kept)} / ${formatBytes(first.bytes.length)}`);
  await waitForInfo(program, second, `${reason} • 0 Bytes / unbekannt`);
  await waitForInfo(program, third, `${reason} • 0 Bytes / unbekannt`);
  await snapshot(program, "unreachable-folder", second);
  await until(() => downloadDialogs() > 0, "the notice");
  // Time enough for a notice per download, if there were one.
  await sleep(1500);
  assert.equal(downloadDialogs(), 1, "one notice for all three downloads");
  await answerDialog("Download", "Return");
  await until(() => downloadDialogs() === 0, "the notice to close");
  assert.deepEqual(await harness.service.requests(), [], "no download was tried again");

  // Back again, each download resumes at the user's word and completes.
  rmSync(folder);
  renameSync(`${folder}-away`, folder);
  await harness.service.setFaults({});
  await program.click(`${second.item} button.play`);
  await waitForCompletion(program, second);
  assert.equal(await info(program, first), `${reason} • ${formatBytes(kept)} / ${formatBytes(first.bytes.length)}`);
  await program.click(`${first.item} button.play`);
  await waitForCompletion(program, first);
  assert.equal((await fileRequests(first))[0].headers.range, `bytes=${kept}-`);
  for (const download of [first, second]) {
    assert.equal(sha256(readFileSync(download.target)), sha256(download.bytes), `${download.name} is whole`);
  }
  assert.ok(existsSync(folder) && !existsSync(third.part) && !existsSync(third.target));
  assert.equal(downloadDialogs(), 0, "resuming raised no further notice");
});

// A part file that not even root may write, as another program's hold or a file attribute makes
// it, in a folder that takes new files: that download waits with its own reason, the next one
// into the folder completes, and nothing tells the user about the folder.
test("a part file that cannot be written holds only its own download", async () => {
  await harness.service.reset();
  const home = join(scratch, "immutable");
  const program = await harness.startProgram({ home });
  const archive = await recordedArchive();
  const [held, next] = [await recording(archive, "Tagesbild", home), await recording(archive, "Das Wetter", home)];
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(held.item);

  const kept = held.bytes.subarray(0, 1000);
  writeFileSync(held.part, kept);
  execFileSync("chattr", ["+i", held.part]);
  try {
    await clickQuality(program, held);
    // At full speed the next download may be done before its row could be seen running.
    await clickAd(program, next);

    const failed = `Pausiert • Download fehlgeschlagen • ${formatBytes(kept.length)} / unbekannt`;
    await waitForInfo(program, held, failed);
    await waitForCompletion(program, next);
    assert.ok(readFileSync(next.target).equals(next.bytes));
    // Time enough for a notice, if there were one.
    await sleep(1500);
    assert.equal(downloadDialogs(), 0, "no notice about the folder");
    assert.equal(await info(program, held), failed);
    assert.ok(readFileSync(held.part).equals(kept));
  } finally {
    execFileSync("chattr", ["-i", held.part]);
  }

  await program.click(`${held.item} button.play`);
  await waitForCompletion(program, held);
  assert.equal(sha256(readFileSync(held.target)), sha256(held.bytes));
  await harness.closeProgram(program);
});

// The folder goes away, as a pulled drive's does, while the last bytes arrive: the rename at the
// end is what fails, after every byte was written, and the line says so rather than repeating the
// last progress report.
test("a download folder that goes away as a download ends holds the folder", async () => {
  await harness.service.reset();
  const home = join(scratch, "vanishing");
  const program = await harness.startProgram({ home });
  const archive = await recordedArchive();
  const download = await recording(archive, "Sternstunden der Oper", home);
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(download.item);

  // About three seconds for the whole file.
  await harness.service.setFaults({ rate: Math.ceil(download.bytes.length / 3) });
  await clickQuality(program, download);
  await until(async () => /^AD • .* \/ \d/.test(await info(program, download)), "the first progress report");
  const folder = join(home, "Downloads");
  renameSync(folder, `${folder}-away`);

  const whole = formatBytes(download.bytes.length);
  await waitForInfo(program, download, `Pausiert • Zielordner nicht erreichbar • ${whole} / ${whole}`);
  assert.equal((await program.texts(`${download.item} .archive-item-download div`))[0], "100%");
  assert.ok(
    readFileSync(join(`${folder}-away`, `${download.name}.part`)).equals(download.bytes),
    "every byte reached the part file before the rename failed",
  );
  await snapshot(program, "folder-gone-at-the-end", download);
  await until(() => downloadDialogs() > 0, "the notice");
  await answerDialog("Download", "Return");
  await until(() => downloadDialogs() === 0, "the notice to close");
  await harness.closeProgram(program);
});

// The list is narrowest where the details pane first shows beside it, and the window's least
// width comes next; each reason the page gives, with the widest counts, must show whole there.
test("a failed download's reason and counts show whole in the narrowest list", async () => {
  await harness.service.reset();
  const home = join(scratch, "widths");
  const program = await harness.startProgram({ home });
  const archive = await recordedArchive();
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(RECORDED);

  const reasons = [
    "Zielordner nicht erreichbar",
    "Kein Speicherplatz",
    "Verbindung unterbrochen",
    "Server nicht erreichbar",
    "Download fehlgeschlagen",
    "Server antwortet mit HTTP 404",
  ];
  const loadedBytes = 1023.99 * 1024 ** 2;
  const totalBytes = 1023.99 * 1024 ** 3;
  const items = reasons.map((error, index) => ({
    id: archive[index].id,
    title: archive[index].title,
    url: `${archive[index].files[0].file}?fdl=true`,
    path: join(home, "Downloads", `${index}.mp4`),
    quality: "ad",
    loadedBytes,
    totalBytes,
    status: "paused",
    speed: 0,
    timeLeft: 0,
    error,
  }));
  await program.execute("localStorage.setItem('downloads', arguments[0]); location.reload();", [
    JSON.stringify({ state: { items }, version: 0 }),
  ]);
  await program.waitFor(`${RECORDED} .archive-item-download`);

  const counts = `${formatBytes(loadedBytes)} / ${formatBytes(totalBytes)}`;
  for (const width of [768, 450]) {
    await program.session.send("POST", "/window/rect", { width, height: 700 });
    await until(() => program.execute("return innerWidth === arguments[0];", [width]), `a ${width} px wide page`);
    for (const reason of reasons) {
      const line = `Pausiert • ${reason} • ${counts}`;
      // Every piece of the line's text must end within the row's content box; the row cuts what
      // reaches beyond it.
      const shown = await program.execute(
        `const small = [...document.querySelectorAll(".archive-item small")].find((e) => e.textContent === arguments[0]);
         if (!small) return "not listed";
         small.scrollIntoView({ block: "center" });
         const row = small.closest(".archive-item");
         const edge = row.getBoundingClientRect().right - parseFloat(getComputedStyle(row).paddingRight);
         const range = document.createRange();
         range.selectNodeContents(small);
         const beyond = [...range.getClientRects()].map((rect) => rect.right).filter((right) => right > edge + 0.5);
         return beyond.length === 0 ? "whole" : "cut at " + edge + " px, text to " + Math.max(...beyond) + " px";`,
        [line],
      );
      assert.equal(shown, "whole", `"${line}" at ${width} px`);
    }
    await program.keep(`reasons-at-${width}`);
  }
  await harness.closeProgram(program);
});
