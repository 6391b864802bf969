// The Windows program through a whole life on the stand-in runtime, which is as strict as the
// real one where a life depends on it: the browser's profile lives in the program's user data
// folder, a folder stays busy while the browser of a program that has just ended is still
// ending, and BrowserProcessExited comes only a while after a browser has gone. Each life is a
// test of its own (ctest runs them one by one, by name).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { once } from "node:events";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { signIn, until } from "../../e2e/harness.mjs";
import { WindowsHarness } from "./windows-harness.mjs";

const TITLE = "Movra Downloader";
const RUNTIME_MISSING = "benötigt die Microsoft Edge WebView2 Runtime";
const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const SELECT_ALL = "\uE009a\uE000";
// Slow enough that both downloads are still under way when the program is closed.
const SLOW = 40000;
const FAST = 2000000;
// How long the stand-in's browser takes to end (kBrowserEndsMs), less a little for timer slack.
const BROWSER_ENDS_MS = 1400;
// Longer than the program's first retries, well within its 15 s of trying.
const BUSY_SECONDS = 5;

let harness;

before(async () => {
  harness = await WindowsHarness.start("lifecycle");
});

after(async () => {
  await harness?.stop();
});

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

function stored(program, key) {
  return program.execute("return JSON.parse(localStorage.getItem(arguments[0]))?.state;", [key]);
}

// Whether the browser's profile in the program's user data folder holds `text` (local storage
// keeps text of one-byte characters as it is).
function onDisk(program, text) {
  const folder = join(
    harness.prefix.linuxPath(program.link.records.get("environment.userDataFolder")),
    "EBWebView",
    "Default",
    "Local Storage",
    "leveldb",
  );
  if (!existsSync(folder)) return false;
  return readdirSync(folder).some((name) => readFileSync(join(folder, name)).includes(Buffer.from(text)));
}

function environments(link) {
  return link.received.filter((message) => message.op === "record" && message.key === "environment.userDataFolder");
}

// The program's visible top-level windows of that title.
function windowsTitled(title) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`])
      .toString()
      .trim()
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

// Closes the main window as the user does, and waits for the program's end.
async function quit(program) {
  await until(async () => {
    for (const window of windowsTitled(TITLE)) {
      try {
        execFileSync("xdotool", ["windowfocus", "--sync", window]);
        execFileSync("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
      } catch {
        // the window went meanwhile
      }
    }
    return Promise.race([program.exited.then(() => true), sleep(1000).then(() => false)]);
  }, "the program to end after its window was closed", 60000);
  return program.exited;
}

// A program started again by the user: signed in from its stored session, the archive listed.
async function startedAgain(options = {}) {
  const program = await harness.startProgram({ keep: true, ...options });
  await until(
    async () => (await program.present(".archive-item")) || (await program.present(".login form")),
    "the archive or the login form",
    60000,
  );
  assert.ok(!(await program.present(".login form")), "still signed in");
  return program;
}

// Recordings in their smallest quality, where the program puts them and what the service holds.
async function recordings(titles, downloads) {
  const archive = (await harness.service.archive())
    .filter((entry) => entry.recorded)
    .sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
  const found = [];
  for (const title of titles) {
    const entry = archive.find((candidate) => candidate.title === title);
    assert.ok(entry, `the archive holds "${title}"`);
    const file = entry.files.find((candidate) => candidate.quality === "ad");
    const url = new URL(file.file);
    const name = decodeURIComponent(url.pathname.split("/").at(-1));
    found.push({
      title,
      urlPath: url.pathname,
      target: join(downloads, name),
      part: join(downloads, `${name}.part`),
      sha256: sha256(Buffer.from(await (await fetch(file.file)).arrayBuffer())),
      item: `${RECORDED}:nth-child(${archive.indexOf(entry) + 1})`,
    });
  }
  return found;
}

function partSize(download) {
  return existsSync(download.part) ? statSync(download.part).size : 0;
}

async function fileRequests(download) {
  return (await harness.service.requests()).filter((request) => request.path === download.urlPath);
}

test("restart: still signed in, queue and settings restored, the paused download resumes byte-exact", async () => {
  let program = await harness.startProgram();
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  const downloads = await recordings(["Expedition Nordmeer", "Sternstunden der Oper"], join(program.home, "Downloads"));

  // One download at a time: the second waits in the queue.
  await program.click(".sidebar li:nth-child(3)");
  await program.type(".settings input[type=number]", `${SELECT_ALL}1`);
  await until(async () => (await stored(program, "preferences"))?.parallelDownloads === 1, "the stored limit");
  await program.click(".sidebar li:nth-child(1)");
  await program.waitFor(".archive-item", 30000);

  await harness.service.setFaults({ rate: SLOW });
  for (const download of downloads) {
    const buttons = await program.texts(`${download.item} .archive-item-buttons li`);
    await program.click(`${download.item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
  }
  const [running, queued] = downloads;
  await until(() => partSize(running) > 0, "the first bytes of the running download", 30000);
  const preferences = await stored(program, "preferences");
  const session = await stored(program, "session");
  assert.deepEqual(
    (await stored(program, "downloads")).items.map((item) => item.status),
    ["paused", "queued"],
    "a running download is stored as paused",
  );
  assert.equal(await quit(program), 0);
  const kept = partSize(running);
  assert.ok(kept > 0 && !existsSync(queued.part), "the running download's part file stays");
  const asked = (await fileRequests(running)).length;

  await harness.service.setFaults({ rate: FAST });
  program = await startedAgain();
  assert.deepEqual(await stored(program, "preferences"), preferences, "the settings are restored");
  assert.equal((await stored(program, "session")).token, session.token, "the session is restored");
  await program.click(".sidebar li:nth-child(3)");
  assert.equal(await program.execute("return document.querySelector('.settings input[type=number]').value;"), "1");
  await program.click(".sidebar li:nth-child(1)");
  await program.waitFor(".archive-item", 30000);
  for (const download of downloads)
    await until(
      async () => (await program.texts(`${download.item} small b`))[0] === "Heruntergeladen",
      `"${download.title}" to complete`,
      120000,
    );
  await program.keep("restarted-downloads-completed");
  for (const download of downloads) {
    assert.equal(sha256(readFileSync(download.target)), download.sha256, `${download.title} holds the service's bytes`);
    assert.ok(!existsSync(download.part));
  }
  const resumed = (await fileRequests(running))[asked];
  assert.equal(resumed.headers.range, `bytes=${kept}-`, "the paused download goes on from its part file");
  assert.equal(resumed.status, 206);
  assert.equal((await fileRequests(queued))[0].headers.range, undefined, "the queued one starts from the beginning");
});

// The version block of an executable: its fixed file version, as "major.minor.patch".
function fileVersion(exe) {
  const bytes = readFileSync(exe);
  const at = bytes.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
  assert.ok(at > 0, `${exe} has a version block`);
  const most = bytes.readUInt32LE(at + 8);
  const least = bytes.readUInt32LE(at + 12);
  return `${most >>> 16}.${most & 0xffff}.${least >>> 16}`;
}

// The same program as the next version: its version block says 2.0.1 (the texts too, which are
// as long as before).
function nextVersion(exe, copy) {
  const bytes = readFileSync(exe);
  const at = bytes.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
  // The file and product versions' lower halves: patch 1, build 0.
  bytes.writeUInt32LE(1 << 16, at + 12);
  bytes.writeUInt32LE(1 << 16, at + 20);
  const block = bytes.subarray(at, at + 2048);
  const old = Buffer.from("2.0.0", "utf16le");
  for (let found = block.indexOf(old); found >= 0; found = block.indexOf(old, found + old.length))
    Buffer.from("2.0.1", "utf16le").copy(block, found);
  writeFileSync(copy, bytes);
}

// An installer for the stand-in's program as the updater starts it ("/UPDATE /D=<folder>"): it
// waits until the old program has let go of its file, puts the new one in its place and starts
// it, as the real installer does.
function updateInstaller(folder, program) {
  const script = join(folder, "update.nsi");
  const output = join(folder, "update.exe");
  writeFileSync(
    script,
    `Target amd64-unicode
OutFile "${output}"
SilentInstall silent
RequestExecutionLevel user
InstallDir "$TEMP\\movra-update-unused"
Section
  StrCpy $1 0
  wait:
    ClearErrors
    FileOpen $0 "$INSTDIR\\movra-downloader.exe" a
    IfErrors 0 free
    IntOp $1 $1 + 1
    IntCmp $1 120 free
    Sleep 250
    Goto wait
  free:
  FileClose $0
  SetOutPath "$INSTDIR"
  File "/oname=movra-downloader.exe" "${program}"
  Exec '"$INSTDIR\\movra-downloader.exe"'
SectionEnd
`,
  );
  execFileSync(process.env.MOVRA_MAKENSIS || "makensis", ["-V2", script]);
  return output;
}

function signature(file) {
  execFileSync("minisign", ["-S", "-s", process.env.MOVRA_UPDATE_SECRET_KEY, "-m", file, "-x", `${file}.minisig`, "-t", "2.0.1"], {
    stdio: "ignore",
  });
  return readFileSync(`${file}.minisig`).toString("base64");
}

// The update host: after offer(), the next check finds `installer`; every other check finds
// nothing newer.
async function updateHost(installer) {
  const host = new URL(process.env.MOVRA_UPDATE_HOST);
  const requested = [];
  let offering = false;
  const server = createServer((request, response) => {
    requested.push(request.url);
    if (request.url === "/installer.exe") {
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      response.end(readFileSync(installer));
      return;
    }
    if (!offering) {
      response.writeHead(204);
      response.end();
      return;
    }
    offering = false;
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(
      JSON.stringify({
        version: "2.0.1",
        notes: "Fehlerbehebungen",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: { "windows-x86_64": { url: `${host.origin}/installer.exe`, signature: signature(installer) } },
      }),
    );
  });
  server.listen(Number(host.port), host.hostname);
  await once(server, "listening");
  return { server, requested, offer: () => (offering = true) };
}

test("update: the new version comes back signed in with the same local storage while the old browser ends", async () => {
  assert.ok(process.env.MOVRA_UPDATE_SECRET_KEY && process.env.MOVRA_UPDATE_HOST, "the update host is configured");
  const standin = process.env.MOVRA_STANDIN_PROGRAM;
  // The program as installed: a folder of its own in the prefix, which the update replaces.
  const installed = join(harness.prefix.path, "drive_c", "Movra Programme", "movra-downloader.exe");
  mkdirSync(dirname(installed), { recursive: true });
  copyFileSync(standin, installed);
  copyFileSync(join(dirname(standin), "WebView2Loader.dll"), join(dirname(installed), "WebView2Loader.dll"));
  const next = join(harness.folder, "movra-downloader-2.0.1.exe");
  nextVersion(standin, next);
  assert.equal(fileVersion(next), "2.0.1");
  const host = await updateHost(updateInstaller(harness.folder, next));
  try {
    let program = await harness.startProgram({ exe: installed });
    assert.equal((await signIn(program, harness.service)).through, "form");
    await program.waitFor(".archive-item", 30000);
    await program.execute("localStorage.setItem('life-probe', 'Straße 🎬');");
    const session = await stored(program, "session");
    assert.equal(await quit(program), 0);

    // Offered now: the next start installs it and ends; the installer starts the new version at
    // once, while the old program's browser still holds the profile.
    host.offer();
    host.requested.length = 0;
    program = await harness.startProgram({
      keep: true,
      exe: installed,
      attach: false,
      env: { MOVRA_STANDIN_FAULTS: `busyUserDataFolder=${BUSY_SECONDS}` },
    });
    const timeout = sleep(120000, undefined, { ref: false }).then(() => "still running");
    assert.equal(await Promise.race([program.exited, timeout]), 0, "the old version ends for the installer");
    assert.ok(!readFileSync(program.log, "utf8").includes(RUNTIME_MISSING));
    const old = program.standin.links[0];
    const link = await until(() => program.standin.links.find((candidate) => candidate !== old), "the new version to start", 60000);
    await program.attach();
    assert.equal(program.link, link);
    await until(
      async () => (await program.present(".archive-item")) || (await program.present(".login form")),
      "the new version's page",
      60000,
    );
    assert.ok(!(await program.present(".login form")), "the new version is signed in");
    assert.equal((await stored(program, "session")).token, session.token);
    assert.equal(await program.execute("return localStorage.getItem('life-probe');"), "Straße 🎬");
    assert.ok(environments(link).length >= 2, "the new version found the profile busy and tried again");
    assert.equal(fileVersion(installed), "2.0.1", "the installed program is the new version");
    await until(() => host.requested.length >= 3, "the new version's update check", 30000);
    assert.deepEqual(
      host.requested,
      ["/downloader/updates/v2/windows/x86_64/2.0.0", "/installer.exe", "/downloader/updates/v2/windows/x86_64/2.0.0"],
      "the old version installed the update; the new one found nothing newer",
    );
    await program.keep("updated");
  } finally {
    harness.prefix.kill();
    host.server.close();
  }
});

test("browser-exit: the page comes back once the old browser has ended", async () => {
  const program = await harness.startProgram();
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  const { link } = program;
  // A browser that is killed loses what it had not yet written of the page's storage, as the
  // runtime's does: the kill comes once the session is on disk.
  const { token } = await stored(program, "session");
  await until(() => onDisk(program, token), "the session in the browser's profile", 30000);
  const controllers = [];
  link.on("message", (message) => {
    if (message.op === "createController") controllers.push(Date.now());
  });
  const page = link.page;
  await link.exitBrowser();
  const exited = Date.now();
  await program.attach({ replacing: page });
  await program.waitFor(".archive-item", 60000);
  assert.ok(!(await program.present(".login form")), "still signed in");
  assert.equal(controllers.length, 1, "one new web view");
  assert.ok(controllers[0] - exited >= BROWSER_ENDS_MS, `made ${controllers[0] - exited} ms after the exit`);
  assert.equal(environments(link).length, 2, "in a new environment");
  assert.ok(program.running());
});

test("quick-restart: a program started right after another ended shows its page, no box", async () => {
  let program = await harness.startProgram();
  await program.waitFor(".login form", 30000);
  assert.equal(await quit(program), 0);
  program = await harness.startProgram({
    keep: true,
    env: { MOVRA_STANDIN_FAULTS: `busyUserDataFolder=${BUSY_SECONDS}` },
  });
  await program.waitFor(".login form", 60000);
  assert.ok(environments(program.link).length >= 2, "the folder was busy at first");
  assert.ok(program.running());
  assert.ok(!readFileSync(program.log, "utf8").includes(RUNTIME_MISSING), "nothing reported as missing");
});
