// Runs the real program against the service simulator: the simulator on the port the program was
// built for, a notification server on the private session bus that dbus-run-session started, and
// the program under WebKitWebDriver with a home of its own, so that each test starts clean.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { setTimeout as sleep } from "node:timers/promises";
import { TlsFront } from "./tls-front.mjs";
import { startDriver, Session } from "./webdriver.mjs";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

// What the page's service client sends with every request (besides the session token).
export const API_KEY = process.env.MOVRA_SERVICE_API_KEY ?? "MovraDownloaderClientKey";

export async function until(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await Promise.resolve()
      .then(check)
      .catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const SERVICE_HEADERS = {
  Accept: "application/json",
  "Content-Type": "application/json",
  "X-Api-Key": API_KEY,
  "User-Agent": "MOVRADownloader/2.0.0",
};

// The service simulator, with its control endpoints under /_sim/; `options` go to its command line.
// For a program built for an https origin on localhost, the simulator listens on a free port
// behind a TLS front on the origin's port, and hands out addresses of the front; everything here
// then goes through the front too (node trusts the test root through NODE_EXTRA_CA_CERTS).
export class ServiceSimulator {
  static async start({
    origin = process.env.MOVRA_SERVICE_ORIGIN,
    binary = process.env.MOVRA_SERVICE_SIM,
    options = [],
  } = {}) {
    assert.ok(binary, "MOVRA_SERVICE_SIM names the service simulator");
    assert.ok(origin, "MOVRA_SERVICE_ORIGIN names the origin the program was built for");
    const url = new URL(origin);
    if (url.protocol === "https:") {
      const child = await ServiceSimulator.spawn(binary, ["--port", "0", "--public-origin", origin, ...options], 0);
      try {
        const front = await TlsFront.start({ port: url.port, upstream: child.origin });
        return new ServiceSimulator(child.process, origin, front);
      } catch (error) {
        child.process.kill("SIGTERM");
        throw error;
      }
    }
    const child = await ServiceSimulator.spawn(binary, ["--port", url.port, ...options], 120000);
    return new ServiceSimulator(child.process, child.origin);
  }

  // The simulator as soon as it listens; the port may be held by another test run for a while.
  static async spawn(binary, args, patienceMs) {
    const deadline = Date.now() + patienceMs;
    for (;;) {
      const child = spawn(binary, ["--api-key", API_KEY, ...args], {
        stdio: ["ignore", "pipe", "inherit"],
      });
      const line = await Promise.race([
        once(createInterface({ input: child.stdout }), "line").then(([first]) => first),
        once(child, "exit").then(() => null),
      ]);
      if (line !== null) {
        assert.match(line, /^listening on http:\/\/127\.0\.0\.1:\d+$/);
        return { process: child, origin: line.slice("listening on ".length) };
      }
      if (Date.now() > deadline) throw new Error(`the simulator could not listen (${args.join(" ")})`);
      await sleep(500);
    }
  }

  constructor(child, origin, front = null) {
    this.child = child;
    this.origin = origin;
    this.front = front;
  }

  async control(method, path, body) {
    const response = await fetch(this.origin + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    assert.ok(response.ok, `${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  account() {
    return this.control("GET", "/_sim/account");
  }

  expireSessions() {
    return this.control("POST", "/_sim/expire-sessions");
  }

  // Keys: rate (bytes/s), drop_after (bytes), ignore_range, chunked, api_status; {} switches all off.
  setFaults(faults) {
    return this.control("POST", "/_sim/faults", faults);
  }

  offerUpdate(manifest) {
    return this.control("POST", "/_sim/update", manifest);
  }

  withdrawUpdate() {
    return this.control("DELETE", "/_sim/update");
  }

  requests() {
    return this.control("GET", "/_sim/requests");
  }

  // The archive as the service sends it to the demo account, asked directly (not through the
  // program), so that tests can compare what the page shows with the source.
  async archive() {
    const { token } = await fetch(`${this.origin}/app_api/v1/auth_token.json`, {
      method: "POST",
      headers: SERVICE_HEADERS,
      body: JSON.stringify({ auth_token: await this.account() }),
    }).then((response) => response.json());
    const answer = await fetch(`${this.origin}/app_api/v1/archived_broadcasts.json`, {
      headers: { ...SERVICE_HEADERS, Authorization: `Token token=${token}` },
    }).then((response) => response.json());
    return answer.archived_broadcasts;
  }

  // The channel list as the service sends it, asked directly.
  async channels() {
    const answer = await fetch(`${this.origin}/app_api/v1/channels.json`, { headers: SERVICE_HEADERS });
    return (await answer.json()).channels;
  }

  clearRequests() {
    return this.control("DELETE", "/_sim/requests");
  }

  reset() {
    return this.control("POST", "/_sim/reset");
  }

  async stop() {
    await this.front?.stop();
    if (this.child.exitCode !== null) return;
    const exited = once(this.child, "exit");
    this.child.kill("SIGTERM");
    await exited;
  }
}

function busHasName(name) {
  try {
    const reply = execFileSync("dbus-send", [
      "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner", `string:${name}`,
    ]);
    return reply.toString().includes("boolean true");
  } catch {
    return false;
  }
}

// dunst on the private session bus; every notification it shows is written down as
// "app|summary|body".
export class NotificationServer {
  static async start(folder) {
    assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS, "runs inside dbus-run-session");
    const log = join(folder, "notifications.log");
    const script = join(folder, "record-notification.sh");
    writeFileSync(script, `#!/bin/sh\nprintf '%s|%s|%s\\n' "$1" "$2" "$3" >> '${log}'\n`, { mode: 0o755 });
    const config = join(folder, "dunstrc");
    writeFileSync(config, `[record]\n    summary = "*"\n    script = ${script}\n`);
    const child = spawn("dunst", ["-config", config], { stdio: "ignore" });
    await until(() => busHasName("org.freedesktop.Notifications"), "dunst on the session bus");
    return new NotificationServer(child, log);
  }

  constructor(child, log) {
    this.child = child;
    this.log = log;
  }

  notifications() {
    return existsSync(this.log) ? readFileSync(this.log, "utf8").split("\n").filter(Boolean) : [];
  }

  stop() {
    this.child.kill();
  }
}

// Presses `key` in the native dialog whose title is `title`, once it is on the screen.
export async function answerDialog(title, key) {
  const window = await until(() => {
    try {
      const found = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
      return found.toString().trim().split("\n")[0];
    } catch {
      return null;
    }
  }, `the dialog "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", window]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
}

// Runs a service request from the page through the program's HTTP bridge, with the headers that
// the page's service client sends.
const BRIDGE_REQUEST = `
  const [method, url, headers, body, done] = arguments;
  const ipc = window.__MOVRA_IPC__;
  (async () => {
    const data = body === null ? null : btoa(String.fromCharCode(...new TextEncoder().encode(body)));
    const rid = await ipc.invoke("plugin:http|fetch", { clientConfig: { method, url, headers, data } });
    const head = await ipc.invoke("plugin:http|fetch_send", { rid });
    const bytes = [];
    for (;;) {
      const chunk = await ipc.invoke("plugin:http|fetch_read_body", { rid: head.rid });
      bytes.push(...Array.from(atob(chunk.data), (c) => c.charCodeAt(0)));
      if (chunk.done) break;
    }
    return { status: head.status, body: new TextDecoder().decode(new Uint8Array(bytes)) };
  })().then(done, (error) => done({ error: String(error) }));`;

// The program with a home of its own, driven by its own WebKitWebDriver.
export class Program {
  // With `home`, the program runs in that home (an earlier run's, for a restart), and the home
  // outlives the program; otherwise it gets a fresh one that close() removes.
  static async start({ artifacts, binary = process.env.MOVRA_BINARY, home: given } = {}) {
    assert.ok(binary, "MOVRA_BINARY names the program under test");
    const home = given ?? mkdtempSync(join(tmpdir(), "movra-e2e-home-"));
    mkdirSync(join(home, "Downloads"), { recursive: true });
    const driver = await startDriver({
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_CONFIG_HOME: join(home, "config"),
    });
    try {
      const session = await Session.open(driver, binary);
      await session.waitForPage();
      return new Program(home, driver, session, artifacts, { binary, ownsHome: given === undefined });
    } catch (error) {
      driver.stop();
      if (given === undefined) rmSync(home, { recursive: true, force: true });
      throw error;
    }
  }

  constructor(home, driver, session, artifacts, { binary = process.env.MOVRA_BINARY, ownsHome = true } = {}) {
    this.home = home;
    this.driver = driver;
    this.session = session;
    this.artifacts = artifacts;
    this.binary = binary;
    this.ownsHome = ownsHome;
  }

  async close() {
    const processes = this.processes();
    await this.session.close().catch(() => undefined);
    this.driver.stop();
    // The web view's helper processes write into the home until they have ended.
    await until(() => processes.every(ended), "the program's processes to end").catch(() => undefined);
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }

  // Ends the program at once, as a crash or a power cut would, and its driver with it; the home
  // stays for the next start.
  async kill() {
    const processes = this.processes();
    const main = this.pid();
    assert.ok(main, "the program runs");
    process.kill(main, "SIGKILL");
    this.driver.stop();
    await until(() => processes.every(ended), "the killed program's processes to end");
  }

  // The program's process: the child of this program's WebKitWebDriver that runs the binary.
  pid() {
    const driver = driverPid(this.driver);
    if (!driver) return undefined;
    return childPids(driver).find((pid) => commandLine(pid)[0] === this.binary);
  }

  // The driver, the program and the web view's helpers, as far as they run now.
  processes() {
    const driver = driverPid(this.driver);
    if (!driver) return [];
    const found = [driver];
    for (let i = 0; i < found.length; i++) found.push(...childPids(found[i]));
    return found;
  }

  execute(script, args = []) {
    return this.session.execute(script, args);
  }

  present(selector) {
    return this.execute("return !!document.querySelector(arguments[0]);", [selector]);
  }

  // The text content of every element that matches, in document order.
  texts(selector) {
    return this.execute(
      "return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent);",
      [selector],
    );
  }

  waitFor(selector, timeoutMs) {
    return until(() => this.present(selector), `"${selector}" on the page`, timeoutMs);
  }

  async element(selector) {
    const found = await this.session.send("POST", "/element", { using: "css selector", value: selector });
    return found[ELEMENT_KEY];
  }

  // The page may render the element anew between the lookup and the click; then it is looked up
  // again.
  async click(selector) {
    for (let attempt = 1; ; attempt++) {
      try {
        await this.session.send("POST", `/element/${await this.element(selector)}/click`, {});
        return;
      } catch (error) {
        if (attempt === 5 || !String(error.message).includes("stale element")) throw error;
      }
    }
  }

  async type(selector, text) {
    await this.session.send("POST", `/element/${await this.element(selector)}/value`, { text });
  }

  async invoke(cmd, args = {}) {
    return this.session.executeAsync(
      `const [cmd, args, done] = arguments;
       window.__MOVRA_IPC__.invoke(cmd, args).then(
         (value) => done({ ok: value }), (error) => done({ error: String(error) }));`,
      [cmd, args],
    );
  }

  // The header set of the page's service client: the user agent is built from the program's
  // version and the web view's platform, as the page builds it at start-up.
  async clientHeaders(token) {
    const version = await this.invoke("plugin:app|version");
    const platform = await this.execute("return navigator.platform;");
    const headers = [
      ["Accept", "application/json"],
      ["Content-Type", "application/json"],
      ["X-Api-Key", API_KEY],
      ["User-Agent", `MOVRADownloader/${version.ok} (${platform})`],
    ];
    if (token) headers.push(["Authorization", `Token token=${token}`]);
    return headers;
  }

  async serviceRequest(method, url, { token, body = null } = {}) {
    const answer = await this.session.executeAsync(BRIDGE_REQUEST, [
      method,
      url,
      await this.clientHeaders(token),
      body,
    ]);
    assert.equal(answer.error, undefined, `${method} ${url}`);
    return { status: answer.status, body: answer.body ? JSON.parse(answer.body) : null };
  }

  // Saves what the window shows now as <artifacts>/<name>.png and answers the file's path.
  async keep(name) {
    mkdirSync(this.artifacts, { recursive: true });
    const file = join(this.artifacts, `${name}.png`);
    writeFileSync(file, await this.session.screenshot());
    return file;
  }
}

function driverPid(driver) {
  const port = new URL(driver.base).port;
  const found = spawnSync("pgrep", ["-f", "-x", `WebKitWebDriver --port=${port}`], { encoding: "utf8" });
  return Number.parseInt(found.stdout, 10) || undefined;
}

function childPids(pid) {
  const found = spawnSync("pgrep", ["-P", String(pid)], { encoding: "utf8" });
  return found.stdout.split("\n").filter(Boolean).map(Number);
}

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  } catch {
    return [];
  }
}

// A process that nobody has reaped yet has ended too.
function ended(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").replace(/^.*\) /s, "").startsWith("Z");
  } catch {
    return true;
  }
}

// The login form of the page as it is being built, and of the page as it may yet be named.
const LOGIN_FORMS = [".login form", "form.login-view"];

async function loginForm(program) {
  for (const form of LOGIN_FORMS) if (await program.present(form)) return form;
  return null;
}

// The demo archive as the service sends it, asked of the simulator directly and grouped as the page
// groups it: newest recording first, next scheduled broadcast first. The requests this makes are
// cleared, so the log afterwards holds only the program's.
export async function serviceArchive(service) {
  const archive = await service.archive();
  await service.clearRequests();
  const byStart = (a, b) => Date.parse(a.starts_at) - Date.parse(b.starts_at);
  return {
    recorded: archive.filter((entry) => entry.recorded).sort((a, b) => byStart(b, a)),
    scheduled: archive.filter((entry) => !entry.recorded).sort(byStart),
  };
}

// How an archive row names an entry.
export function entryText(entry) {
  return entry.subtitle ? `${entry.title}, ${entry.subtitle}` : entry.title;
}

// Signs in through the login form when the page shows one, else through the HTTP bridge from the
// page's context; answers how it signed in and, for the bridge, the session token.
export async function signIn(program, service, { email, password } = {}) {
  const account = email === undefined ? await service.account() : { email, password };
  const form = await loginForm(program);
  if (form) {
    await program.type(`${form} input[type=email]`, account.email);
    await program.type(`${form} input[type=password]`, account.password);
    await program.click(`${form} button[type=submit]`);
    return { through: "form" };
  }
  const answer = await program.serviceRequest("POST", `${service.origin}/app_api/v1/auth_token.json`, {
    body: JSON.stringify({ auth_token: { email: account.email, password: account.password } }),
  });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return { through: "bridge", token: answer.body.token };
}

// Everything a test of the program against the service needs, started once per test file;
// `serviceOptions` go to the simulator's command line.
export class Harness {
  static async start(suite, { serviceOptions = [] } = {}) {
    const folder = mkdtempSync(join(tmpdir(), `movra-e2e-${suite}-`));
    const artifacts = join(process.env.MOVRA_E2E_ARTIFACTS ?? join(tmpdir(), "movra-e2e-artifacts"), suite);
    const service = await ServiceSimulator.start({ options: serviceOptions });
    try {
      const notifications = await NotificationServer.start(folder);
      return new Harness(folder, artifacts, service, notifications);
    } catch (error) {
      await service.stop();
      throw error;
    }
  }

  constructor(folder, artifacts, service, notifications) {
    this.folder = folder;
    this.artifacts = artifacts;
    this.service = service;
    this.notifications = notifications;
    this.programs = [];
  }

  // A freshly started program; the simulator is reset first, so nothing of an earlier test shows.
  // With `home`, the program starts again where an earlier run in that home ended, and the
  // simulator keeps its sessions, faults and requests.
  async startProgram({ home } = {}) {
    if (home === undefined) await this.service.reset();
    const program = await Program.start({ artifacts: this.artifacts, home });
    this.programs.push(program);
    return program;
  }

  // Closes one program now rather than at the end of the test.
  async closeProgram(program) {
    this.programs = this.programs.filter((listed) => listed !== program);
    await program.close();
  }

  // Kills one program; its home stays for the next start.
  async killProgram(program) {
    this.programs = this.programs.filter((listed) => listed !== program);
    await program.kill();
  }

  async closePrograms() {
    await Promise.all(this.programs.splice(0).map((program) => program.close()));
  }

  async stop() {
    await this.closePrograms();
    this.notifications.stop();
    await this.service.stop();
    rmSync(this.folder, { recursive: true, force: true });
  }
}
