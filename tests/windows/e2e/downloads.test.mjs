// Downloads in the Windows program under wine, through the archive's buttons: one runs, pauses,
// resumes where its part file ended, completes with the service's bytes and is announced in a
// balloon of the notification area, also after a refused message that names another document.
// Automatic downloads queue in the preferred quality; signing out cancels and cleans up.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { automaticDownloads, qualityRank, queuedAutomatically } from "../../e2e/automatic-downloads.mjs";
import { answerDialog, signIn, until } from "../../e2e/harness.mjs";
import { WindowsHarness } from "./windows-harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
// Slow enough that the transfer is still under way while the test works the buttons.
const SLOW = 50000;
const FAST = 1000000;

let harness;

before(async () => {
  harness = await WindowsHarness.start("downloads");
});

after(async () => {
  await harness?.stop();
});

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

// One recording in its smallest quality: where the program puts it and what the service holds.
async function recording(title, downloads) {
  const archive = (await harness.service.archive())
    .filter((entry) => entry.recorded)
    .sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
  const entry = archive.find((candidate) => candidate.title === title);
  const file = entry.files.find((candidate) => candidate.quality === "ad");
  const url = new URL(file.file);
  const name = decodeURIComponent(url.pathname.split("/").at(-1));
  const bytes = Buffer.from(await (await fetch(file.file)).arrayBuffer());
  await harness.service.clearRequests();
  return {
    entry,
    name,
    urlPath: url.pathname,
    target: join(downloads, name),
    part: join(downloads, `${name}.part`),
    sha256: sha256(bytes),
    item: `${RECORDED}:nth-child(${archive.indexOf(entry) + 1})`,
  };
}

async function info(program, download) {
  return (await program.texts(`${download.item} small`))[0] ?? "";
}

async function fileRequests(download) {
  return (await harness.service.requests()).filter((request) => request.path === download.urlPath);
}

function partSize(download) {
  return existsSync(download.part) ? statSync(download.part).size : 0;
}

test("a download pauses, resumes where it stopped, completes and is announced", async () => {
  const program = await harness.startProgram();
  const download = await recording("Expedition Nordmeer", join(program.home, "Downloads"));
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);

  await harness.service.setFaults({ rate: SLOW });
  const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
  assert.ok(buttons.includes("AD"), `${download.name} offers AD`);
  await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
  await until(async () => (await info(program, download)).startsWith("AD • "), "the download to run");
  await until(() => partSize(download) > 0, "the first bytes", 30000);
  // The row shows a share of the whole once the program's progress events reach the page.
  await until(
    async () => Number.parseInt((await program.texts(`${download.item} .archive-item-download div`))[0], 10) > 0,
    "the first progress",
    30000,
  );
  await program.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", [
    download.item,
  ]);
  await program.keep("download-running");

  await program.click(`${download.item} button.pause`);
  await until(async () => (await info(program, download)).startsWith("Pausiert • "), "the pause");
  const paused = partSize(download);
  assert.ok(paused > 0, "the part file stays while paused");

  await harness.service.setFaults({ rate: FAST });
  await program.click(`${download.item} button.play`);
  await until(async () => (await program.texts(`${download.item} small b`))[0] === "Heruntergeladen",
    "the download to complete", 90000);
  assert.equal(sha256(readFileSync(download.target)), download.sha256, "the file holds the service's bytes");
  assert.ok(!existsSync(download.part), "no part file is left");
  const announcement = `Download abgeschlossen|${download.entry.title} wurde erfolgreich heruntergeladen`;
  await until(() => program.balloons().includes(announcement), "the completion's balloon");

  const requests = await fileRequests(download);
  assert.equal(requests[0].headers.range, undefined);
  const resumed = requests.at(-1);
  assert.match(resumed.headers.range ?? "", /^bytes=[1-9]\d*-$/, "the resume asks for the rest");
  assert.equal(resumed.status, 206);
});

// Another program of the prefix holding `file` open for reading only, as a player or a virus
// scanner may, for at most `milliseconds`; resolves once it holds the file.
async function holdFile(program, file, milliseconds) {
  const windowsPath = (path) => `Z:${path.replaceAll("/", "\\")}`;
  const ready = `${file}.held`;
  const holder = spawn("wine", [process.env.MOVRA_FILE_HOLDER, windowsPath(file), String(milliseconds), windowsPath(ready)], {
    env: { ...process.env, ...program.prefix.env() },
    stdio: "ignore",
  });
  await until(() => existsSync(ready), "the other program to hold the part file", 30000);
  return holder;
}

// The held part file is that download's own trouble: it waits with its reason, and the next one
// into the same folder runs and completes, so nothing held the folder.
test("a part file held by another program holds only its own download", async () => {
  const program = await harness.startProgram();
  const downloads = join(program.home, "Downloads");
  const held = await recording("Tagesbild", downloads);
  const next = await recording("Das Wetter", downloads);
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  await harness.service.setFaults({ rate: FAST });

  writeFileSync(held.part, "kept");
  const holder = await holdFile(program, held.part, 60000);
  try {
    for (const download of [held, next]) {
      const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
      await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
    }
    // The next download may be done at once, so only the held one's row is sure to be seen.
    await program.waitFor(`${held.item} .archive-item-download`);
    const failed = "Pausiert • Download fehlgeschlagen • 4 Bytes / unbekannt";
    await until(async () => (await info(program, held)) === failed, `"${failed}"`, 30000).catch(async (error) =>
      assert.fail(`${error.message}; the row shows "${await info(program, held)}"`),
    );
    await until(async () => (await program.texts(`${next.item} small b`))[0] === "Heruntergeladen",
      "the next download to complete", 90000);
    assert.equal(sha256(readFileSync(next.target)), next.sha256);
    assert.equal(await info(program, held), failed);
    assert.equal(readFileSync(held.part, "utf8"), "kept");
  } finally {
    holder.kill();
  }
});

function progress(program, download) {
  return program
    .texts(`${download.item} .archive-item-download div`)
    .then((texts) => Number.parseInt(texts[0] ?? "", 10));
}

// Any frame can post a message naming a document of its own; a refused one must not take the
// page's events away from the document that is still shown.
test("a refused post naming another document leaves a running download reporting to its row", async () => {
  const program = await harness.startProgram();
  const downloads = join(program.home, "Downloads");
  const running = await recording("Expedition Nordmeer", downloads);
  const waiting = await recording("Die Küchenmeister", downloads);
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);

  await harness.service.setFaults({ rate: SLOW });
  for (const download of [running, waiting]) {
    const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
    await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
  }
  await until(async () => (await progress(program, running)) > 0, "the first progress", 30000);
  assert.match(await info(program, waiting), /^In Warteschlange/, "one download at a time");

  const { link } = program;
  await program.execute(`window.chrome.webview.postMessage(JSON.stringify(
    { key: "0".repeat(64), document: "another", call: 1, cmd: "plugin:app|version", args: {} }));`);
  const refusal = await until(
    () =>
      link.received
        .filter((message) => message.op === "postJson")
        .map((message) => JSON.parse(message.json))
        .find((answer) => answer.document === "another"),
    "the program's refusal",
  );
  assert.equal(refusal.ok, false);
  assert.match(await info(program, running), /^AD • /, "the download was still under way");

  // The waiting download stays slow, so that its completion's balloon cannot cover the first's.
  const before = await progress(program, running);
  await until(async () => (await progress(program, running)) > before, "progress after the refusal", 30000);
  await until(async () => (await program.texts(`${running.item} small b`))[0] === "Heruntergeladen",
    "the download to complete on its row", 120000);
  assert.equal(sha256(readFileSync(running.target)), running.sha256);
  const announcement = `Download abgeschlossen|${running.entry.title} wurde erfolgreich heruntergeladen`;
  await until(() => program.balloons().includes(announcement), "the completion's balloon");
  // The slot that the completed download held goes to the one that waited.
  await until(async () => !(await info(program, waiting)).startsWith("In Warteschlange"), "the next download to start");
});

function stored(program, key) {
  return program.execute("return JSON.parse(localStorage.getItem(arguments[0]))?.state;", [key]);
}

async function clickAd(program, download) {
  const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
  assert.ok(buttons.includes("AD"), `${download.name} offers AD`);
  await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
}

test("automatic downloads queue every ready recording in the preferred quality and start one", async () => {
  const program = await harness.startProgram();
  const archive = (await harness.service.archive()).filter((entry) => entry.recorded);
  const planned = automaticDownloads(archive, "nq");
  assert.ok(
    planned.some(({ entry, file }) => file.quality === "nq" && entry.files.some((other) => qualityRank(other.quality) > 1)),
    "a recording offers better files than the preference",
  );
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  await harness.service.setFaults({ rate: SLOW });

  await program.click(".sidebar li:nth-child(3)");
  await program.waitFor(".settings select", 30000);
  await program.click(".settings option[value=nq]");
  await until(async () => (await stored(program, "preferences"))?.preferredQuality === "nq", "the stored quality");
  await program.click(".settings fieldset:nth-of-type(3) label.checkbox input");

  const state = await queuedAutomatically(assert, program, planned);
  const [first, second] = state.items;
  await until(
    async () => (await harness.service.requests()).some((request) => request.path === new URL(first.url).pathname),
    "the first automatic download's request for its file",
  );
  // The rows tell the running download from the waiting ones.
  const shown = [...archive].sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
  const row = (item) => ({ item: `${RECORDED}:nth-child(${shown.findIndex((entry) => entry.id === item.id) + 1})` });
  await program.click(".sidebar li:nth-child(1)");
  await program.waitFor(".archive-item", 30000);
  await until(async () => (await info(program, row(first))).startsWith("NQ • "), "the first automatic download to run");
  assert.equal(await info(program, row(second)), "In Warteschlange");
  await program.keep("automatic-downloads");
});

test("signing out cancels every download and deletes the part files of running and paused ones", async () => {
  const program = await harness.startProgram();
  const downloads = join(program.home, "Downloads");
  const paused = await recording("Expedition Nordmeer", downloads);
  const running = await recording("Die Küchenmeister", downloads);
  const waiting = await recording("Tagesbild", downloads);
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);

  await harness.service.setFaults({ rate: SLOW });
  await clickAd(program, paused);
  await until(() => partSize(paused) > 0, "the first bytes", 30000);
  await until(async () => (await progress(program, paused)) > 0, "the first progress", 30000);
  await program.click(`${paused.item} button.pause`);
  await until(async () => (await info(program, paused)).startsWith("Pausiert • "), "the pause");
  // The paused download's slot is free for the next one; the one after it waits.
  await clickAd(program, running);
  await until(async () => (await info(program, running)).startsWith("AD • "), "the second download to run");
  await until(() => partSize(running) > 0, "the second download's first bytes", 30000);
  await clickAd(program, waiting);
  await until(async () => (await info(program, waiting)).startsWith("In Warteschlange"), "the third to wait");
  assert.ok(partSize(paused) > 0, "the paused download keeps its part file");

  await program.click(".sidebar li.logout");
  await answerDialog("Abmelden", "Return");
  await program.waitFor(".login form", 30000);
  await until(() => !existsSync(paused.part) && !existsSync(running.part), "the part files to go", 30000);
  assert.deepEqual(readdirSync(downloads), []);
  assert.deepEqual((await stored(program, "downloads")).items, []);
  assert.equal((await fileRequests(waiting)).length, 0, "the waiting download never started");
});
