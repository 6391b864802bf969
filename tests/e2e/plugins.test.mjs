// The plugins seen from the real page: path and window queries, events, a notification that
// reaches a real notification server, a message dialog answered by key presses, and a link
// opened through the opener. Runs inside a private D-Bus session (dbus-run-session).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDriver, Session } from "./webdriver.mjs";

const binary = process.env.MOVRA_BINARY;
const home = mkdtempSync(join(tmpdir(), "movra-e2e-plugins-"));
const notificationLog = join(home, "notifications.log");
const openedLog = join(home, "opened.log");
let driver;
let dunst;
let session;
let restarted;

async function until(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

function writeExecutable(path, text) {
  writeFileSync(path, text);
  chmodSync(path, 0o755);
}

// dunst runs the rule's script for every notification with app name, summary and body.
async function startNotificationServer() {
  const script = join(home, "record-notification.sh");
  writeExecutable(script, `#!/bin/sh\nprintf '%s|%s|%s\\n' "$1" "$2" "$3" >> '${notificationLog}'\n`);
  const config = join(home, "dunstrc");
  writeFileSync(config, `[record]\n    summary = "*"\n    script = ${script}\n`);
  dunst = spawn("dunst", ["-config", config], { stdio: "ignore" });
  await until(() => {
    try {
      const reply = execFileSync("dbus-send", [
        "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications",
      ]);
      return reply.toString().includes("boolean true");
    } catch {
      return false;
    }
  }, "dunst on the session bus");
}

// The user's default https handler: a script that writes down the address it was given.
function installBrowser() {
  const applications = join(home, "data", "applications");
  mkdirSync(applications, { recursive: true });
  mkdirSync(join(home, "config"), { recursive: true });
  const script = join(home, "browser.sh");
  writeExecutable(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLog}'\n`);
  writeFileSync(
    join(applications, "movra-e2e-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=${script} %u\n` +
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n",
  );
  writeFileSync(
    join(home, "config", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=movra-e2e-browser.desktop\n" +
      "x-scheme-handler/http=movra-e2e-browser.desktop\n",
  );
}

before(async () => {
  assert.ok(binary, "MOVRA_BINARY names the program under test");
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, "runs inside dbus-run-session");
  await startNotificationServer();
  installBrowser();
  driver = await startDriver({
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
  });
  session = await Session.open(driver, binary);
  await session.waitForPage();
});

after(async () => {
  if (restarted === undefined) await session?.close().catch(() => {});
  driver?.stop();
  dunst?.kill();
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
});

const INVOKE = `
  const [cmd, args, done] = arguments;
  window.__MOVRA_IPC__.invoke(cmd, args).then(
    (value) => done({ ok: value }),
    (error) => done({ error: String(error) }));`;

function invoke(cmd, args = {}) {
  return session.executeAsync(INVOKE, [cmd, args]);
}

test("path and window commands answer the page", async () => {
  assert.deepEqual(await invoke("plugin:path|join", { paths: ["/home/anna/Downloads", "Tatort.mp4"] }), {
    ok: "/home/anna/Downloads/Tatort.mp4",
  });
  const downloads = await invoke("plugin:path|resolve_directory", { directory: 7 });
  assert.match(downloads.ok, /^\/.+/);
  assert.deepEqual(await invoke("plugin:window|title"), { ok: "Movra Downloader" });
  assert.deepEqual(await invoke("plugin:window|inner_size"), { ok: { width: 1000, height: 700 } });
  assert.deepEqual(await invoke("plugin:window|is_visible"), { ok: true });
});

test("an event emitted by the page reaches its listener", async () => {
  const message = await session.executeAsync(`
    const done = arguments[0];
    const ipc = window.__MOVRA_IPC__;
    const handler = ipc.transformCallback((message) => done(message));
    ipc.invoke("plugin:event|listen", { event: "e2e:ping", handler })
      .then(() => ipc.invoke("plugin:event|emit", { event: "e2e:ping", payload: { n: 1 } }))
      .catch((error) => done({ error: String(error) }));`);
  assert.equal(message.event, "e2e:ping");
  assert.deepEqual(message.payload, { n: 1 });
  assert.equal(typeof message.id, "number");
});

test("a notification from the page reaches the notification server", async () => {
  assert.deepEqual(await invoke("plugin:notification|is_permission_granted"), { ok: true });
  const permission = await session.executeAsync(`
    const done = arguments[0];
    const before = Notification.permission;
    Notification.requestPermission().then((answer) => {
      new Notification("Download abgeschlossen", { body: "Tatort wurde erfolgreich heruntergeladen" });
      done([before, answer, Notification.permission]);
    }, (error) => done(String(error)));`);
  assert.deepEqual(permission, ["default", "granted", "granted"]);
  const line = await until(
    () => existsSync(notificationLog) && readFileSync(notificationLog, "utf8").trim(),
    "the notification at dunst",
  );
  assert.equal(line, "Movra Downloader|Download abgeschlossen|Tatort wurde erfolgreich heruntergeladen");
});

// Starts a dialog titled `title`, presses `key` in it and answers what the page got.
async function answerDialog(title, cmd, args, key) {
  await session.execute(
    `window.__dialogAnswer = undefined;
     window.__MOVRA_IPC__.invoke(arguments[0], arguments[1]).then(
       (value) => (window.__dialogAnswer = { ok: value }),
       (error) => (window.__dialogAnswer = { error: String(error) }));`,
    [cmd, args],
  );
  const dialog = await until(() => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim().split("\n")[0];
    } catch {
      return null;
    }
  }, `the dialog "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", dialog]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  return until(() => session.execute("return window.__dialogAnswer;"), "the dialog's answer");
}

function answerMessage(title, buttons, key) {
  return answerDialog(title, "plugin:dialog|message", { message: "Wirklich?", title, buttons }, key);
}

test("a message dialog answers the label of the button pressed", async () => {
  const custom = { OkCancelCustom: ["Ja", "Nein"] };
  assert.deepEqual(await answerMessage("Neu starten", custom, "Return"), { ok: "Ja" });
  assert.deepEqual(await answerMessage("Wirklich neu starten", custom, "Escape"), { ok: "Nein" });
  assert.deepEqual(await answerMessage("Abmelden", "OkCancel", "Return"), { ok: "Ok" });
});

test("the folder picker answers the chosen folder, or null when cancelled", async () => {
  const folder = join(home, "Filme");
  mkdirSync(folder, { recursive: true });
  const options = { title: "Download-Ordner wählen", defaultPath: folder, directory: true, canCreateDirectories: true };
  assert.deepEqual(await answerDialog(options.title, "plugin:dialog|open", { options }, "Escape"), { ok: null });
  assert.deepEqual(await answerDialog(options.title, "plugin:dialog|open", { options }, "Return"), { ok: folder });
});

test("a link that would open a new window opens in the user's browser", async () => {
  const href = "https://www.movra.example/tv-sendungen/42";
  const start = await session.execute(`
    const link = document.createElement("a");
    link.id = "e2e-link";
    link.href = arguments[0];
    link.target = "_blank";
    link.textContent = "Alle Details anzeigen";
    // Above whatever the page shows, so that the click reaches the link.
    link.style.cssText = "position:fixed;top:0;left:0;z-index:2147483647;background:#fff";
    document.body.append(link);
    return location.href;`, [href]);
  const element = await session.send("POST", "/element", { using: "css selector", value: "#e2e-link" });
  await session.send("POST", `/element/${Object.values(element)[0]}/click`, {});
  const opened = await until(
    () => existsSync(openedLog) && readFileSync(openedLog, "utf8").trim(),
    "the browser to be started",
  );
  assert.equal(opened, href);
  assert.equal(await session.execute("return location.href;"), start);
});

test("the link rule takes only clicks that would leave the app", async () => {
  const cases = [
    { name: "_blank https", target: "_blank", href: "https://www.movra.example/a", taken: true },
    { name: "_blank mailto", target: "_blank", href: "mailto:hilfe@movra.example", taken: true },
    { name: "_blank tel", target: "_blank", href: "tel:+491234", taken: true },
    { name: "ctrl", href: "https://www.movra.example/b", init: { ctrlKey: true }, taken: true },
    { name: "shift", href: "http://www.movra.example/c", init: { shiftKey: true }, taken: true },
    { name: "plain", href: "https://www.movra.example/d", taken: false },
    { name: "alt", target: "_blank", href: "https://www.movra.example/e", init: { altKey: true }, taken: false },
    { name: "meta", target: "_blank", href: "https://www.movra.example/f", init: { metaKey: true }, taken: false },
    { name: "middle button", target: "_blank", href: "https://www.movra.example/g", init: { button: 1 }, taken: false },
    { name: "file scheme", target: "_blank", href: "file:///etc/passwd", taken: false },
    { name: "ftp scheme", href: "ftp://files.movra.example/x", init: { ctrlKey: true }, taken: false },
    { name: "cancelled by the page", target: "_blank", href: "https://www.movra.example/h", pageCancels: true, taken: false },
  ];
  const taken = await session.execute(
    `return arguments[0].map((c) => {
       const link = document.createElement("a");
       link.href = c.href;
       if (c.target) link.target = c.target;
       const inner = document.createElement("span");
       link.append(inner);
       if (c.pageCancels) link.addEventListener("click", (event) => event.preventDefault());
       document.body.append(link);
       const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...c.init });
       inner.dispatchEvent(event);
       link.remove();
       return event.defaultPrevented ? "cancelled" : "left alone";
     });`,
    [cases],
  );
  assert.deepEqual(
    taken,
    cases.map((c) => (c.taken || c.pageCancels ? "cancelled" : "left alone")),
    cases.map((c) => c.name).join(", "),
  );
  // Only the taken web addresses reach the browser; the page's own cancel wins.
  const web = (c) => c.href.startsWith("http");
  const opened = await until(() => {
    const lines = existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n") : [];
    return cases.filter((c) => c.taken && web(c)).every((c) => lines.includes(c.href)) && lines;
  }, "the taken links in the browser");
  for (const c of cases.filter((c) => !c.taken && web(c)))
    assert.ok(!opened.includes(c.href), `${c.name} was not opened`);
});

function programPids() {
  try {
    return execFileSync("pgrep", ["-f", "-x", `${binary} --automation.*`]).toString().trim().split("\n");
  } catch {
    return [];
  }
}

// Last, because it ends the program that the WebDriver session drives.
test("restart starts the program anew and ends this process", async () => {
  const before = programPids();
  assert.equal(before.length, 1);
  // The program may end before the driver hears back from the script.
  await session
    .execute("window.__MOVRA_IPC__.invoke('plugin:process|restart'); return true;")
    .catch(() => {});
  const now = await until(() => {
    const pids = programPids();
    return pids.length === 1 && pids[0] !== before[0] && pids;
  }, "a new process in place of the old one");
  restarted = Number(now[0]);
  process.kill(restarted);
});
