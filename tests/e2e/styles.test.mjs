// The finished look in the real program against the service simulator: each view at a wide and a
// narrow window, kept as screenshots, with the computed styles checked where a broken style sheet
// or a missing font would show.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startDriver, Session } from "./webdriver.mjs";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";
const binary = process.env.MOVRA_BINARY;
const simulator = process.env.MOVRA_SERVICE_SIM;
const origin = new URL(process.env.MOVRA_SERVICE_ORIGIN ?? "http://127.0.0.1:47811");
const artifacts = join(process.env.MOVRA_E2E_ARTIFACTS ?? join(tmpdir(), "movra-e2e-artifacts"), "styles");
const home = mkdtempSync(join(tmpdir(), "movra-e2e-styles-"));
const TEAL = "rgb(0, 160, 154)";
const ICON_WORDS = ["cloud", "folder", "settings", "exit_to_app", "delete", "refresh", "search"];
let service;
let driver;
let session;

async function control(method, path, body) {
  const response = await fetch(new URL(path, origin), {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(response.ok, `${method} ${path}: ${response.status}`);
}

async function waitFor(what, probe, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    await sleep(100);
  }
  if (session) await keep(`gave-up-${what.replace(/\W+/g, "-")}`).catch(() => undefined);
  throw new Error(`gave up waiting for ${what}`);
}

async function startSimulator() {
  assert.ok(simulator, "MOVRA_SERVICE_SIM names the service simulator");
  service = spawn(simulator, ["--port", origin.port], { stdio: ["ignore", "ignore", "inherit"] });
  await waitFor("the simulator", async () => (await fetch(new URL("/_sim/account", origin))).ok);
  // A simulator left over from another run would answer in its place, with its own state.
  assert.equal(service.exitCode, null, `the simulator could not listen on ${origin.host}`);
}

async function element(selector) {
  const found = await session.send("POST", "/element", { using: "css selector", value: selector });
  return found[ELEMENT_KEY];
}

async function click(selector) {
  await session.send("POST", `/element/${await element(selector)}/click`, {});
}

async function type(selector, text) {
  await session.send("POST", `/element/${await element(selector)}/value`, { text });
}

function present(selector) {
  return session.execute("return !!document.querySelector(arguments[0]);", [selector]);
}

// Computed values of one element, or null when the page has no such element.
function styleOf(selector, properties) {
  return session.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const style = getComputedStyle(element);
     const box = element.getBoundingClientRect();
     const values = { left: box.left, right: box.right, width: box.width, top: box.top };
     for (const name of arguments[1]) values[name] = style.getPropertyValue(name);
     return values;`,
    [selector, properties],
  );
}

// Resizes the window and waits until the page has laid itself out at the new width.
async function resize(width, height = 700) {
  await session.send("POST", "/window/rect", { width, height });
  await waitFor(`a ${width} px wide page`, () =>
    session.execute("return innerWidth === arguments[0] && innerHeight === arguments[1];", [width, height]),
  );
}

async function keep(name) {
  writeFileSync(join(artifacts, `${name}.png`), await session.screenshot());
}

before(async () => {
  assert.ok(binary, "MOVRA_BINARY names the program under test");
  mkdirSync(artifacts, { recursive: true });
  mkdirSync(join(home, "Downloads"));
  await startSimulator();
  driver = await startDriver({
    HOME: home,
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
  service?.kill();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

test("the text and icon fonts come from the program's own files", async () => {
  const faces = await session.executeAsync(`
    const done = arguments[0];
    (async () => {
      for (const weight of [300, 400, 500, 600, 700]) await document.fonts.load(weight + " 16px BrandonText");
      await document.fonts.load("24px 'Material Icons'");
      return [...document.fonts].map((face) => face.family.replace(/"/g, "") + " " + face.weight + " " + face.status);
    })().then(done, (error) => done(String(error)));`);
  assert.deepEqual(faces.sort(), [
    "BrandonText 300 loaded",
    "BrandonText 400 loaded",
    "BrandonText 500 loaded",
    "BrandonText 600 loaded",
    "BrandonText 700 loaded",
    "Material Icons 400 loaded",
  ]);
  const text = await session.execute(`
    const context = document.createElement("canvas").getContext("2d");
    const width = (font) => { context.font = font; return context.measureText("Aufnahmen für später").width; };
    return { embedded: width("16px BrandonText"), fallback: width("16px sans-serif"),
             body: getComputedStyle(document.body).fontFamily };`);
  assert.match(text.body, /^BrandonText,/);
  assert.notEqual(text.embedded, text.fallback, "BrandonText draws with its own glyphs");

  // A ligature draws one square glyph; without it the word would be spelt out.
  const widths = await session.execute(
    `return arguments[0].map((word) => {
       const icon = document.createElement("span");
       icon.className = "material-icons";
       icon.textContent = word;
       document.body.append(icon);
       const width = icon.getBoundingClientRect().width;
       icon.remove();
       return width;
     });`,
    [ICON_WORDS],
  );
  assert.deepEqual(widths, ICON_WORDS.map(() => 24));
});

test("the sign-in page: the form moves to the right from 768 px", async () => {
  await waitFor("the sign-in form", () => present(".login form"));
  await resize(1000);
  const wide = await styleOf(".login form", ["position"]);
  assert.equal(wide.position, "absolute");
  assert.equal(wide.right, 900);
  assert.equal(wide.width, 300);
  const heading = await styleOf(".login form h1", ["color", "font-size"]);
  assert.deepEqual([heading.color, heading["font-size"]], ["rgb(0, 124, 119)", "70px"]);
  const page = await styleOf(".login", ["background-image"]);
  assert.match(page["background-image"], /\/assets\/login-background-[\w-]+\.jpg/);
  await keep("login-1000");

  await resize(600);
  const narrow = await styleOf(".login form", ["position"]);
  assert.equal(narrow.position, "relative");
  assert.equal(narrow.left + narrow.right, 600, "the form is centred");
  await keep("login-600");
});

test("the archive with a running download, the details pane and the settings", async () => {
  await resize(1000);
  // Slow enough that the download is still running for the screenshots; closing the program ends it.
  await control("POST", "/_sim/faults", { rate: 64 * 1024 });
  await type(".login input[type=email]", "demo@movra.de");
  await type(".login input[type=password]", "movra-demo");
  // The frame forbids selecting text, which must leave the entry fields editable.
  const typed = await session.execute(
    "return [...document.querySelectorAll('.login input')].map((input) => input.value);",
  );
  assert.deepEqual(typed, ["demo@movra.de", "movra-demo"]);
  await click(".login form button");
  await waitFor("the main view", () => present(".sidebar"));

  await waitFor("the archive", () => present(".archive-item-buttons li"));
  const sidebar = await styleOf(".sidebar", ["background-color"]);
  assert.equal(sidebar["background-color"], TEAL);
  assert.equal(sidebar.width, 50);

  await click(".archive-item-buttons li");
  await waitFor("a running download", () => present(".archive-item-download button.pause"));
  await click(".archive-item:has(.archive-item-download) > span");
  await waitFor("the selected item", () => present(".archive-item[data-selected] .archive-item-download"));
  const selected = await styleOf(".archive-item[data-selected]", ["background-color"]);
  assert.equal(selected["background-color"], "rgb(248, 248, 248)");
  const deleteIcon = await styleOf(".archive-item[data-selected] .delete", ["display"]);
  assert.equal(deleteIcon.display, "block");
  const pause = await styleOf(".archive-item-download button.pause", ["background-image"]);
  assert.match(pause["background-image"], /^url\("data:image\/svg\+xml/);

  const list = await styleOf(".archive .archive-list", []);
  const details = await styleOf(".archive .details", ["display", "background-color"]);
  assert.equal(details.display, "block");
  assert.equal(details["background-color"], "rgb(22, 29, 37)");
  assert.equal(Math.round((list.width / (list.width + details.width)) * 100), 40, "list : pane = 2 : 3");
  assert.equal((await styleOf("body", ["font-size"]))["font-size"], "14px");
  await keep("archive-1000");
  if (await present(".details-wrapper")) await keep("details-1000");

  await resize(600);
  assert.equal((await styleOf(".archive .details", ["display"])).display, "none");
  assert.equal((await styleOf(".archive .archive-list", [])).width, 550);
  await keep("archive-600");

  await resize(1280);
  assert.equal((await styleOf("body", ["font-size"]))["font-size"], "15px");
  await keep("archive-1280");

  await resize(1000);
  await click(".sidebar a[title=Einstellungen]");
  await waitFor("the settings", () => present(".settings fieldset"));
  // The colour fades for 0.2s; the finished transitions show where it settles. The entry under
  // the pointer is lit like the active one.
  const entries = await session.execute(
    `for (const animation of document.getAnimations()) animation.finish();
     return [...document.querySelectorAll(".sidebar li")].map((li) =>
       [li.matches(".active, :hover"), getComputedStyle(li).color]);`,
  );
  assert.deepEqual(entries.map(([lit]) => lit), [false, false, true, false]);
  for (const [lit, color] of entries) {
    assert.equal(color, lit ? "rgb(255, 255, 255)" : "rgba(255, 255, 255, 0.5)");
  }
  const logout = await styleOf(".sidebar li.logout", []);
  assert.equal(logout.top, 700 - 20 - 50, "sign-out sits at the bottom of the bar");
  await keep("settings-1000");
});

test("the details card wraps texts without a single space inside its width", async () => {
  await resize(1000);
  // The entry, not its icon: the count of running downloads lies over the icon.
  await click(".sidebar li:has(> a[title=Downloads])");
  await waitFor("the details card", () => present(".details-wrapper .details-body"));
  // 100 KB without a space, appended beside what the page drew and cut into text nodes as the
  // page cuts service texts (ui/src/views/details/displayText.ts), since WebKit stops wrapping
  // one node after about 64 K characters.
  const overflow = await session.execute(`
    const card = document.querySelector(".details-wrapper");
    const selectors = [".details-header-text h2", ".details-header-text p", ".details-body"];
    const texts = selectors.map((selector) => {
      const pieces = Array.from({ length: 13 }, () => document.createTextNode("x".repeat(8192)));
      card.querySelector(selector).append(...pieces);
      return pieces;
    });
    const box = card.getBoundingClientRect();
    const pane = document.querySelector(".details");
    const reach = (nodes) => {
      const range = document.createRange();
      range.setStartBefore(nodes[0]);
      range.setEndAfter(nodes.at(-1));
      return range.getBoundingClientRect().right;
    };
    return {
      card: card.scrollWidth - card.clientWidth,
      pane: pane.scrollWidth - pane.clientWidth,
      outside: [
        ...[...card.querySelectorAll("*")]
          .filter((element) => element.getBoundingClientRect().right > box.right + 0.5)
          .map((element) => element.className || element.tagName),
        ...selectors.filter((_selector, index) => reach(texts[index]) > box.right + 0.5),
      ],
      cardWidth: box.width,
    };`);
  await keep("details-long-texts-1000");
  assert.deepEqual(overflow.outside, [], "nothing reaches out of the card");
  assert.equal(overflow.card, 0, "the card does not scroll sideways");
  assert.equal(overflow.pane, 0, "the pane does not scroll sideways");
  assert.ok(overflow.cardWidth <= 500, "the card keeps its width");
});
