// Sign-in, settings, sign-out and the one-time import of the previous version's data, in the real
// program against the service simulator. Unlike the harness's programs, a home here outlives its
// program, so that a restart finds what the last run left.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { API_KEY, ServiceSimulator, answerDialog, until } from "./harness.mjs";
import { startDriver, Session } from "./webdriver.mjs";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";
const CONTROL = "\uE009";
const RELEASE_KEYS = "\uE000";
const binary = process.env.MOVRA_BINARY;
const artifacts = join(process.env.MOVRA_E2E_ARTIFACTS ?? join(tmpdir(), "movra-e2e-artifacts"), "views");
const scratch = mkdtempSync(join(tmpdir(), "movra-e2e-views-"));
const DEMO = { email: "demo@movra.de", password: "movra-demo" };
let service;

before(async () => {
  assert.ok(binary, "MOVRA_BINARY names the program under test");
  mkdirSync(artifacts, { recursive: true });
  service = await ServiceSimulator.start();
});

after(async () => {
  await service?.stop();
  rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

// One user's machine: the program's data, cache, configuration and download folders live here.
function newHome(name) {
  const home = join(scratch, name);
  mkdirSync(join(home, "Downloads"), { recursive: true });
  return home;
}

// Starts the program for `home`, runs `steps` against its page, and closes it again.
async function withProgram(home, steps) {
  const driver = await startDriver({
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
  });
  try {
    const session = await Session.open(driver, binary);
    try {
      await session.waitForPage();
      await steps(new Page(session));
    } finally {
      await session.close();
    }
  } finally {
    driver.stop();
    // The next start must not meet this program still writing to the same local storage.
    await until(() => !running(), "the program to end");
  }
}

function running() {
  return spawnSync("pgrep", ["-f", "-x", `${binary} --automation.*`]).status === 0;
}

class Page {
  constructor(session) {
    this.session = session;
  }

  async element(selector) {
    const found = await this.session.send("POST", "/element", { using: "css selector", value: selector });
    return found[ELEMENT_KEY];
  }

  async click(selector) {
    await this.session.send("POST", `/element/${await this.element(selector)}/click`, {});
  }

  // Replaces the field's whole text, as a user does by selecting it all and typing over it.
  async typeOver(selector, text) {
    const field = await this.element(selector);
    await this.session.send("POST", `/element/${field}/value`, { text: `${CONTROL}a${RELEASE_KEYS}` });
    await this.session.send("POST", `/element/${field}/value`, { text });
  }

  read(script, args = []) {
    return this.session.execute(script, args);
  }

  value(selector) {
    return this.read("return document.querySelector(arguments[0])?.value;", [selector]);
  }

  present(selector) {
    return this.read("return !!document.querySelector(arguments[0]);", [selector]);
  }

  stored(key) {
    return this.read("return JSON.parse(localStorage.getItem(arguments[0]));", [key]);
  }

  waitFor(what, probe) {
    return until(probe, what);
  }

  waitForView(selector) {
    return until(() => this.present(selector), selector);
  }

  async screenshot(name) {
    writeFileSync(join(artifacts, name), await this.session.screenshot());
  }

  async signIn({ email, password }) {
    await this.typeOver("input[type=email]", email);
    await this.typeOver("input[type=password]", password);
    await this.click(".login button");
  }

  async showSettings() {
    await this.click(".sidebar li:nth-child(3)");
    await this.waitFor("the version line", async () =>
      (await this.read("return document.querySelector('.settings small')?.textContent;"))?.endsWith("2.0.0"),
    );
  }

  async settings() {
    return this.read(`
      const settings = document.querySelector(".settings");
      const boxes = [...settings.querySelectorAll("input[type=checkbox]")].map((box) => box.checked);
      return {
        profile: settings.querySelector("fieldset p")?.innerText ?? null,
        folder: settings.querySelector("input[type=text]").value,
        parallel: settings.querySelector("input[type=number]").value,
        deleteAfterCompletion: boxes[0],
        automaticDownloads: boxes[1],
        quality: settings.querySelector("select").value,
      };`);
  }

  // The confirmation is a native dialog, answered with a key press as a user would.
  async signOut(key) {
    await this.click(".sidebar li.logout");
    await answer("Abmelden", key);
  }
}

// Answers the native dialog and waits until it has gone, so that the next one is not mistaken for it.
async function answer(title, key) {
  await answerDialog(title, key);
  await until(() => !dialogShown(title), `the dialog "${title}" to close`);
}

function dialogShown(title) {
  return spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).status === 0;
}

// Types the folder into the picker's location field, as a user who knows the path does.
async function chooseFolder(page, folder) {
  await page.click(".settings input[type=text]");
  await answerDialog("Download-Ordner wählen", "ctrl+l");
  execFileSync("xdotool", ["type", "--delay", "20", `${folder}/`]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
  await page.waitFor(
    "the chosen folder",
    async () => (await page.value(".settings input[type=text]")) === folder,
  );
}

const home = newHome("user");

test("a wrong password shows the service's refusal; the right one opens the main view", async () => {
  await withProgram(home, async (page) => {
    await page.waitForView(".login form");
    // The field takes the focus once the window has it, which under Xvfb may come a moment later.
    await page.waitFor("the e-mail field to have the focus", async () =>
      (await page.read("return document.activeElement?.type;")) === "email",
    );
    await page.screenshot("login.png");

    await page.signIn({ ...DEMO, password: "falsch" });
    const refusal = await page.waitFor("the error line", () =>
      page.read("return document.querySelector('.errors').textContent;"),
    );
    assert.equal(refusal, "E-Mail-Adresse oder Passwort ist ungültig.");
    assert.equal(await page.present(".sidebar"), false);

    await page.signIn(DEMO);
    await page.waitForView(".application > nav.sidebar");
    assert.ok(await page.present("main > section.archive > .archive-list"));
  });
});

test("every setting is kept across a restart", async () => {
  const folder = join(home, "Filme");
  mkdirSync(folder);
  const chosen = {
    profile: "Name: Lena Brückner\nE-Mail: demo@movra.de",
    folder,
    parallel: "3",
    deleteAfterCompletion: true,
    automaticDownloads: true,
    quality: "ad",
  };
  await withProgram(home, async (page) => {
    await page.waitForView(".sidebar");
    await page.showSettings();
    await chooseFolder(page, folder);
    await page.typeOver(".settings input[type=number]", "5");
    assert.equal(await page.value(".settings input[type=number]"), "3", "5 is held to the limit at once");
    await page.click(".settings option[value=ad]");
    await page.click(".settings fieldset:nth-of-type(2) label.checkbox input");
    await page.click(".settings fieldset:nth-of-type(3) label.checkbox input");
    assert.deepEqual(await page.settings(), chosen);
  });
  await withProgram(home, async (page) => {
    await page.waitForView(".sidebar");
    await page.showSettings();
    assert.deepEqual(await page.settings(), chosen);
    await page.screenshot("settings.png");
  });
});

test("signing out asks first, then ends the session and clears the user's lists", async () => {
  await withProgram(home, async (page) => {
    await page.waitForView(".sidebar");
    await page.signOut("Escape");
    assert.ok(await page.present(".sidebar"), "a cancelled confirmation keeps the user signed in");

    await page.signOut("Return");
    await page.waitForView(".login form");
    assert.equal((await page.stored("session")).state.token, null);
    assert.deepEqual((await page.stored("download-history")).state.entries, []);
    await page.waitFor(
      "the cancelled downloads",
      async () => (await page.stored("downloads")).state.items.length === 0,
    );
    assert.equal((await page.stored("preferences")).state.preferredQuality, "ad", "preferences stay");
  });
});

// The previous version's local storage: an SQLite file whose ItemTable holds UTF-16LE values.
async function writeLegacyDatabase(configHome, items) {
  const folder = join(configHome, "Movra-Downloader", "Local Storage");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "file__0.localstorage"), localStorageDatabase(items));
}

// A session that the previous version would have kept: one the service has handed out.
async function serviceToken() {
  const response = await fetch(`${service.origin}/app_api/v1/auth_token.json`, {
    method: "POST",
    headers: {
      Accept: "application/json",
      "Content-Type": "application/json",
      "X-Api-Key": API_KEY,
      "User-Agent": "MOVRADownloader/1.4.2 (Win32)",
    },
    body: JSON.stringify({ auth_token: DEMO }),
  });
  assert.equal(response.status, 200);
  return (await response.json()).token;
}

test("the previous version's data is taken over once, and the user starts signed in", async () => {
  const upgraded = newHome("upgraded");
  const folder = join(upgraded, "Aufnahmen");
  await writeLegacyDatabase(join(upgraded, "config"), {
    token: await serviceToken(),
    user: JSON.stringify({ firstName: "Lena", lastName: "Brückner", email: "demo@movra.de" }),
    preferences: JSON.stringify({ downloadFolder: folder, parallelDownloads: 2.5, preferredQuality: "hq" }),
    "download-history": JSON.stringify([{ id: 4711, date: "2024-02-01T20:15:00.000Z" }, { id: "x" }]),
  });
  await withProgram(upgraded, async (page) => {
    await page.waitForView(".application > nav.sidebar");
    assert.equal(await page.read("return localStorage.getItem('legacy-migration-done');"), "true");
    assert.deepEqual((await page.stored("download-history")).state.entries, [
      { id: 4711, date: "2024-02-01T20:15:00.000Z" },
    ]);
    await page.showSettings();
    assert.deepEqual(await page.settings(), {
      profile: "Name: Lena Brückner\nE-Mail: demo@movra.de",
      folder,
      parallel: "3",
      deleteAfterCompletion: false,
      automaticDownloads: false,
      quality: "hq",
    });
    await page.signOut("Return");
    await page.waitForView(".login form");
  });
  await withProgram(upgraded, async (page) => {
    await page.waitForView(".login form");
    assert.equal(await page.read("return localStorage.getItem('legacy-migration-done');"), "true");
  });
});

// A minimal SQLite file: the schema page and one leaf page holding every row. Node 20 has no
// SQLite of its own, and the format is stable and documented.
const PAGE_SIZE = 4096;

function localStorageDatabase(items) {
  const table = ["table", "ItemTable", "ItemTable", 2, "CREATE TABLE ItemTable (key TEXT, value BLOB)"];
  const schema = leafPage([table], 100);
  Buffer.from("SQLite format 3\0", "latin1").copy(schema, 0);
  schema.writeUInt16BE(PAGE_SIZE, 16);
  schema.set([1, 1, 0, 64, 32, 32], 18);
  schema.writeUInt32BE(1, 24); // change counter
  schema.writeUInt32BE(2, 28); // pages
  schema.writeUInt32BE(1, 40); // schema cookie
  schema.writeUInt32BE(4, 44); // schema format
  schema.writeUInt32BE(1, 56); // UTF-8
  schema.writeUInt32BE(1, 92); // the page count above is valid for this change counter
  schema.writeUInt32BE(3040001, 96);
  const rows = Object.entries(items).map(([key, value]) => [key, Buffer.from(value, "utf16le")]);
  return Buffer.concat([schema, leafPage(rows, 0)]);
}

function leafPage(rows, headerOffset) {
  const page = Buffer.alloc(PAGE_SIZE);
  let contentStart = PAGE_SIZE;
  rows.forEach((values, index) => {
    const payload = record(values);
    const cell = Buffer.from([...varint(payload.length), ...varint(index + 1), ...payload]);
    contentStart -= cell.length;
    cell.copy(page, contentStart);
    page.writeUInt16BE(contentStart, headerOffset + 8 + index * 2);
  });
  page[headerOffset] = 0x0d; // a table's leaf
  page.writeUInt16BE(rows.length, headerOffset + 3);
  page.writeUInt16BE(contentStart, headerOffset + 5);
  return page;
}

function record(values) {
  const types = [];
  const bodies = [];
  for (const value of values) {
    if (typeof value === "number") {
      types.push(1);
      bodies.push(Buffer.from([value]));
    } else if (typeof value === "string") {
      const text = Buffer.from(value, "utf8");
      types.push(text.length * 2 + 13);
      bodies.push(text);
    } else {
      types.push(value.length * 2 + 12);
      bodies.push(value);
    }
  }
  const typeBytes = types.flatMap(varint);
  return Buffer.concat([Buffer.from([...varint(typeBytes.length + 1), ...typeBytes]), ...bodies]);
}

function varint(value) {
  const bytes = [];
  do {
    bytes.unshift(value % 128);
    value = Math.floor(value / 128);
  } while (value > 0);
  return bytes.map((byte, index) => (index < bytes.length - 1 ? byte | 0x80 : byte));
}
