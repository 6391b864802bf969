// The download queue in the real program against the service simulator, driven through the
// archive's buttons: the parallel limit, pause, resume and stop, the files on disk, the desktop
// notification, downloads that outlive a restart of the program, automatic downloads in the
// preferred quality, and the sign-out that cancels them all.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { automaticDownloads, qualityRank, queuedAutomatically } from "./automatic-downloads.mjs";
import { Harness, answerDialog, entryText, signIn, until } from "./harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const CONTROL = "\uE009";
const RELEASE_KEYS = "\uE000";
// Throttles for the simulator's files: slow enough that a transfer is still under way while the
// test works the buttons, medium for transfers that should take a few seconds, fast for those
// whose speed does not matter any more. A rate holds for the requests that start after it is set.
const SLOW = 50000;
const MEDIUM = 200000;
const FAST = 1000000;

let harness;
const scratch = mkdtempSync(join(tmpdir(), "movra-e2e-downloads-"));

before(async () => {
  harness = await Harness.start("downloads");
});

afterEach(async () => {
  await harness.closePrograms();
});

after(async () => {
  await harness?.stop();
  rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// The recorded part of the demo archive, asked of the simulator directly, newest first as the
// page lists it; the requests this makes are cleared, so the log afterwards holds only the
// program's.
async function recordedArchive(service) {
  const archive = await service.archive();
  await service.clearRequests();
  return archive.filter((entry) => entry.recorded).sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
}

// One recording of the archive in its smallest quality: where the page puts it and what the
// service holds. The bytes are fetched before any throttling; the caller clears the request log
// afterwards, so that it holds the program's requests only.
async function recording(archive, title, home) {
  const entry = archive.find((candidate) => candidate.title === title);
  assert.ok(entry, `the archive holds "${title}"`);
  const file = entry.files.find((candidate) => candidate.quality === "ad");
  const url = new URL(file.file);
  const name = decodeURIComponent(url.pathname.split("/").at(-1));
  const bytes = Buffer.from(await (await fetch(file.file)).arrayBuffer());
  return {
    entry,
    name,
    urlPath: url.pathname,
    target: join(home, "Downloads", name),
    part: join(home, "Downloads", `${name}.part`),
    size: bytes.length,
    sha256: sha256(bytes),
    item: `${RECORDED}:nth-child(${archive.indexOf(entry) + 1})`,
    announcement: `Movra Downloader|Download abgeschlossen|${entry.title} wurde erfolgreich heruntergeladen`,
  };
}

// Sizes as the rows show them.
function formatBytes(bytes) {
  const units = ["Bytes", "KB", "MB", "GB"];
  const index = Math.min(units.length - 1, Math.floor(Math.log(bytes) / Math.log(1024)));
  const number = new Intl.NumberFormat("de-DE", { maximumFractionDigits: 2 }).format(bytes / 1024 ** index);
  return `${number} ${units[index]}`;
}

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

function partSize(download) {
  return existsSync(download.part) ? statSync(download.part).size : 0;
}

async function info(program, download) {
  return (await program.texts(`${download.item} small`))[0];
}

function waitForInfo(program, download, predicate, what, timeoutMs) {
  return until(async () => predicate((await info(program, download)) ?? ""), what, timeoutMs);
}

// The program's requests for the file, oldest first.
async function fileRequests(service, download) {
  return (await service.requests()).filter((request) => request.path === download.urlPath);
}

async function storedState(program, key) {
  return (await program.execute("return JSON.parse(localStorage.getItem(arguments[0]));", [key]))?.state;
}

// Saves the window with the download's row scrolled into view.
async function snapshot(program, name, download) {
  await program.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", [download.item]);
  await program.keep(name);
}

async function typeOver(program, selector, text) {
  const field = await program.element(selector);
  await program.session.send("POST", `/element/${field}/value`, { text: `${CONTROL}a${RELEASE_KEYS}` });
  await program.session.send("POST", `/element/${field}/value`, { text });
}

// The program, signed in through its login form, showing the archive; its rows must be the
// service's recordings in the order the test addresses them by.
async function signedIn(program, archive) {
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item");
  assert.deepEqual(await program.texts(`${RECORDED} > span`), archive.map(entryText));
}

async function clickQuality(program, download) {
  const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
  const position = buttons.indexOf("AD") + 1;
  assert.ok(position > 0, `${download.name} offers AD`);
  await program.click(`${download.item} .archive-item-buttons li:nth-child(${position})`);
  await program.waitFor(`${download.item} .archive-item-download`);
}

async function waitForBytes(download, what) {
  await until(() => partSize(download) > 0, `the first bytes of ${what}`, 30000);
}

// Waits until the row shows a share of the whole, so that the page knows the file's size.
async function waitForProgress(program, download) {
  await until(
    async () => Number.parseInt((await program.texts(`${download.item} .archive-item-download div`))[0], 10) > 0,
    `the first progress of ${download.name}`,
    30000,
  );
}

async function pause(program, download) {
  await program.click(`${download.item} button.pause`);
  await waitForInfo(program, download, (text) => text.startsWith("Pausiert • "), `${download.name} paused`);
}

// Resumes through the row's button and waits for the transfer to ask the service again. A resume
// that comes while the paused transfer is still stopping may be dropped; the item then shows
// paused again and the user resumes once more.
// Another download's completion runs the scheduler, which may start the paused item by itself at
// any moment. The play button then becomes the pause button in the same element, so a click on an
// element looked up just before would pause the item again. The button is therefore found and
// clicked in one step of the page, and a start that the scheduler made counts like the user's.
async function resume(program, download) {
  const before = (await fileRequests(harness.service, download)).length;
  for (let attempt = 1; attempt <= 3; attempt++) {
    await program.execute("document.querySelector(arguments[0])?.click();", [`${download.item} button.play`]);
    const started = await until(async () => {
      if ((await fileRequests(harness.service, download)).length > before) return "yes";
      return (await program.present(`${download.item} button.play`)) ? "no" : undefined;
    }, `${download.name} resumed`);
    if (started === "yes") return;
  }
  assert.fail(`${download.name} did not resume`);
}

// The notifications that the notification server showed after the first `shown` ones.
function announcedSince(shown) {
  return harness.notifications.notifications().slice(shown);
}

// Each completed download is announced once.
async function waitForAnnouncements(shown, completed) {
  const announced = (download) => announcedSince(shown).filter((line) => line === download.announcement).length;
  await until(() => completed.every((download) => announced(download) > 0), "the notifications");
  for (const download of completed) assert.equal(announced(download), 1, `${download.name} is announced once`);
}

async function waitForCompletion(program, download) {
  await until(
    async () => (await program.texts(`${download.item} small b`))[0] === "Heruntergeladen",
    `${download.name} to complete`,
    90000,
  ).catch(async (error) => {
    const requests = (await fileRequests(harness.service, download)).map(({ headers, status }) => ({
      range: headers.range,
      status,
    }));
    const listed = (await storedState(program, "downloads"))?.items.find((item) => item.id === download.entry.id);
    await snapshot(program, `incomplete-${download.entry.id}`, download).catch(() => undefined);
    assert.fail(
      `${error.message}: the row shows "${await info(program, download)}", the part file holds ` +
        `${partSize(download)} of ${download.size} bytes; listed: ${JSON.stringify(listed)}; ` +
        `requests: ${JSON.stringify(requests)}`,
    );
  });
  assert.ok(!(await program.present(`${download.item} .archive-item-download`)));
}

function assertFileComplete(download) {
  assert.ok(existsSync(download.target), `${download.name} is in the download folder`);
  assert.equal(sha256(readFileSync(download.target)), download.sha256, `${download.name} holds the service's bytes`);
  assert.ok(!existsSync(download.part), `no part file is left of ${download.name}`);
}

// Every request after the first continues where the part file ended: a Range from a non-zero
// offset that never goes back, answered with the rest of the file.
function assertResumedRequests(requests, download) {
  assert.equal(requests[0].headers.range, undefined, `${download.name} starts without a range`);
  let previous = 0;
  for (const request of requests.slice(1)) {
    const offset = Number(/^bytes=(\d+)-$/.exec(request.headers.range ?? "")?.[1]);
    assert.ok(offset > 0 && offset >= previous, `${download.name} resumes from ${request.headers.range}`);
    assert.equal(request.status, 206);
    previous = offset;
  }
}

test("two of three downloads run at once; pause, resume and stop act on their own row", async () => {
  const shown = harness.notifications.notifications().length;
  const program = await harness.startProgram();
  const archive = await recordedArchive(harness.service);
  const [first, second, third] = [
    await recording(archive, "Expedition Nordmeer", program.home),
    await recording(archive, "Konzert am Abend", program.home),
    await recording(archive, "Tagesbild", program.home),
  ];
  await harness.service.clearRequests();
  await signedIn(program, archive);

  await program.click(".sidebar li:nth-child(3)");
  await program.waitFor(".settings input[type=number]");
  await typeOver(program, ".settings input[type=number]", "2");
  await until(async () => (await storedState(program, "preferences"))?.parallelDownloads === 2, "the stored limit");
  await program.keep("settings-parallel-2");
  await program.click(".sidebar li:nth-child(1)");
  await program.waitFor(".archive-item");

  await harness.service.setFaults({ rate: SLOW });
  await clickQuality(program, first);
  await clickQuality(program, second);
  await clickQuality(program, third);
  await waitForInfo(program, first, (text) => text.startsWith("AD • "), "the first download to run");
  await waitForInfo(program, second, (text) => text.startsWith("AD • "), "the second download to run");
  assert.equal(await info(program, third), "In Warteschlange");
  assert.deepEqual(await program.texts(".sidebar li:first-child span"), ["2"]);
  assert.deepEqual(
    (await storedState(program, "downloads")).items.map((item) => item.id),
    [first.entry.id, second.entry.id, third.entry.id],
  );
  await waitForBytes(first, first.name);
  await snapshot(program, "two-running-one-waiting", second);

  // A pause frees a slot, but nothing starts until the user resumes.
  await pause(program, first);
  assert.equal(await info(program, third), "In Warteschlange");
  assert.match(await info(program, second), /^AD • /);
  assert.deepEqual(await program.texts(".sidebar li:first-child span"), ["1"]);
  assert.equal((await fileRequests(harness.service, third)).length, 0, "the waiting download has not started");
  await snapshot(program, "one-paused", first);

  await resume(program, first);
  await waitForInfo(program, first, (text) => text.startsWith("AD • "), "the resumed download to run");
  assert.equal(await info(program, third), "In Warteschlange");

  // The stop frees a slot, and the waiting download takes it.
  await harness.service.setFaults({ rate: FAST });
  await waitForBytes(second, second.name);
  await program.click(`${second.item} button.stop`);
  await program.waitFor(`${second.item} .archive-item-buttons`);
  await until(() => !existsSync(second.part), "the stopped download's part file to go");
  await until(async () => (await fileRequests(harness.service, third)).length === 1, "the waiting download to start");
  await snapshot(program, "stopped-one-started-the-waiting", third);

  // Once more through pause and resume, now at the fast rate, so that the first completes soon.
  await waitForInfo(program, first, (text) => text.startsWith("AD • "), "the first download to run");
  await pause(program, first);
  await resume(program, first);

  await waitForCompletion(program, third);
  await waitForCompletion(program, first);
  await snapshot(program, "completed", first);

  assertFileComplete(first);
  assertFileComplete(third);
  assert.ok(!existsSync(second.target), "the stopped download left no file");
  assert.deepEqual(readdirSync(join(program.home, "Downloads")).sort(), [first.name, third.name].sort());

  const firstRequests = await fileRequests(harness.service, first);
  assert.ok(firstRequests.length >= 3, "the first download went out once and was resumed twice");
  assertResumedRequests(firstRequests, first);
  for (const request of firstRequests) {
    assert.equal(request.query, "fdl=true");
    assert.equal(request.headers["user-agent"], "MOVRADownloader/2.0.0 (linux)");
  }
  assert.equal((await fileRequests(harness.service, third)).length, 1);
  assert.equal((await fileRequests(harness.service, second)).length, 1);

  assert.deepEqual((await storedState(program, "downloads")).items, []);
  const history = (await storedState(program, "download-history")).entries.map((entry) => entry.id);
  assert.deepEqual(history.sort(), [first.entry.id, third.entry.id].sort());

  await waitForAnnouncements(shown, [first, third]);
  assert.ok(!announcedSince(shown).includes(second.announcement), "no notification for the stop");
});

test("downloads under way when the program closes come back paused, resume by themselves and complete", async () => {
  const shown = harness.notifications.notifications().length;
  await harness.service.reset();
  const home = join(scratch, "restart");
  let program = await harness.startProgram({ home });
  const archive = await recordedArchive(harness.service);
  const [first, second] = [
    await recording(archive, "Expedition Nordmeer", home),
    await recording(archive, "Konzert am Abend", home),
  ];
  await harness.service.clearRequests();
  await signedIn(program, archive);
  assert.equal((await storedState(program, "preferences"))?.parallelDownloads ?? 1, 1, "one download at a time");

  // The first is paused by the user, the second is running when the program closes.
  await harness.service.setFaults({ rate: SLOW });
  await clickQuality(program, first);
  await waitForBytes(first, first.name);
  await pause(program, first);
  await clickQuality(program, second);
  await waitForInfo(program, second, (text) => text.startsWith("AD • "), "the second download to run");
  await waitForProgress(program, second);
  await snapshot(program, "before-restart", second);
  // The transfers after the restart take a few seconds each: time enough to see the page.
  await harness.service.setFaults({ rate: MEDIUM });
  await harness.closeProgram(program);

  const kept = { first: partSize(first), second: partSize(second) };
  assert.ok(kept.first > 0 && kept.first < first.size, "the paused download's part file stays");
  assert.ok(kept.second > 0 && kept.second < second.size, "the running download's part file stays");
  assert.ok(!existsSync(first.target) && !existsSync(second.target));

  program = await harness.startProgram({ home });
  await program.waitFor(".archive-item");
  // The row may show the bytes of the last progress first, and those of the part file once the
  // page has asked for them.
  const restored = `Pausiert • ${formatBytes(kept.second)} / ${formatBytes(second.size)}`;
  await waitForInfo(program, second, (text) => text === restored, `"${restored}" in the second row`).catch(
    async (error) => assert.fail(`${error.message}; it shows "${await info(program, second)}"`),
  );
  assert.equal(
    await program.execute("return document.querySelector(arguments[0]).value;", [`${second.item} progress`]),
    kept.second,
  );
  await snapshot(program, "after-restart", second);

  // The oldest waiting item takes the one slot; the other follows once it has completed.
  await until(async () => (await fileRequests(harness.service, first)).length === 2, "the first download to resume");
  assert.equal((await fileRequests(harness.service, first))[1].headers.range, `bytes=${kept.first}-`);
  await harness.service.setFaults({ rate: FAST });
  await waitForCompletion(program, first);
  await until(async () => (await fileRequests(harness.service, second)).length === 2, "the second download to resume");
  assert.equal((await fileRequests(harness.service, second))[1].headers.range, `bytes=${kept.second}-`);
  await waitForCompletion(program, second);
  await snapshot(program, "after-restart-completed", second);

  assertFileComplete(first);
  assertFileComplete(second);
  assertResumedRequests(await fileRequests(harness.service, first), first);
  assertResumedRequests(await fileRequests(harness.service, second), second);
  assert.deepEqual((await storedState(program, "downloads")).items, []);
  const history = (await storedState(program, "download-history")).entries.map((entry) => entry.id);
  assert.deepEqual(history.sort(), [first.entry.id, second.entry.id].sort());
  await waitForAnnouncements(shown, [first, second]);
});

test("automatic downloads queue every ready recording in the preferred quality and start one", async () => {
  const program = await harness.startProgram();
  const archive = await recordedArchive(harness.service);
  const planned = automaticDownloads(archive, "nq");
  assert.ok(
    planned.some(({ entry, file }) => file.quality === "nq" && entry.files.some((other) => qualityRank(other.quality) > 1)),
    "a recording offers better files than the preference",
  );
  await signedIn(program, archive);
  await harness.service.setFaults({ rate: SLOW });

  await program.click(".sidebar li:nth-child(3)");
  await program.waitFor(".settings select");
  await program.click(".settings option[value=nq]");
  await until(async () => (await storedState(program, "preferences"))?.preferredQuality === "nq", "the stored quality");
  assert.equal((await storedState(program, "downloads"))?.items.length ?? 0, 0, "nothing is queued while it is off");
  await program.click(".settings fieldset:nth-of-type(3) label.checkbox input");

  const state = await queuedAutomatically(assert, program, planned);
  const [first, second] = state.items;
  await until(
    async () => (await harness.service.requests()).some((request) => request.path === new URL(first.url).pathname),
    "the first automatic download's request for its file",
  );
  // The rows tell the running download from the waiting ones.
  const row = (item) => ({ item: `${RECORDED}:nth-child(${archive.findIndex((entry) => entry.id === item.id) + 1})` });
  await program.click(".sidebar li:nth-child(1)");
  await program.waitFor(".archive-item");
  await waitForInfo(program, row(first), (text) => text.startsWith("NQ • "), "the first automatic download to run");
  assert.equal(await info(program, row(second)), "In Warteschlange");
  await program.keep("automatic-downloads");
});

test("signing out cancels every download and deletes the part files of running and paused ones", async () => {
  const program = await harness.startProgram();
  const archive = await recordedArchive(harness.service);
  const paused = await recording(archive, "Expedition Nordmeer", program.home);
  const running = await recording(archive, "Konzert am Abend", program.home);
  const waiting = await recording(archive, "Tagesbild", program.home);
  await harness.service.clearRequests();
  await signedIn(program, archive);

  await harness.service.setFaults({ rate: SLOW });
  await clickQuality(program, paused);
  await waitForBytes(paused, paused.name);
  await waitForProgress(program, paused);
  await pause(program, paused);
  // The paused download's slot is free for the next one; the one after it waits.
  await clickQuality(program, running);
  await waitForInfo(program, running, (text) => text.startsWith("AD • "), "the second download to run");
  await waitForBytes(running, running.name);
  await clickQuality(program, waiting);
  assert.equal(await info(program, waiting), "In Warteschlange");
  assert.ok(partSize(paused) > 0, "the paused download keeps its part file");

  await program.click(".sidebar li.logout");
  await answerDialog("Abmelden", "Return");
  await program.waitFor(".login form");
  await until(() => !existsSync(paused.part) && !existsSync(running.part), "the part files to go", 30000);
  assert.deepEqual(readdirSync(join(program.home, "Downloads")), []);
  assert.deepEqual((await storedState(program, "downloads")).items, []);
  assert.equal((await fileRequests(harness.service, waiting)).length, 0, "the waiting download never started");
});
