// Runs the real Windows program under wine against the service simulator. The program loads the
// stand-in WebView2Loader.dll beside it, which relays its web view to the driver here; its page
// runs in headless Chromium, and chromedriver drives that page as WebKitWebDriver drives the
// Linux program, through the Linux suite's own helpers.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import {
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readdirSync,
  rmSync,
  unlinkSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Program, ServiceSimulator, until } from "../../e2e/harness.mjs";
import { startChromedriver } from "./chromedriver.mjs";
import { Chromium } from "./chromium.mjs";
import { StandinDriver } from "./standin-driver.mjs";

const IDENTIFIER = "de.movra.downloader";

// wine's traces for a program whose balloons and started programs a test reads.
export const PROCESS_TRACES = "-all,trace+tooltips,trace+process";

// wine's debug form of a text: \xNNNN for characters outside ASCII, C escapes for the rest.
function fromDebugText(text) {
  const escapes = { n: "\n", r: "\r", t: "\t" };
  return text
    .replace(/\\x([0-9a-f]{4})/g, (_, code) => String.fromCharCode(Number.parseInt(code, 16)))
    .replace(/\\(.)/g, (_, letter) => escapes[letter] ?? letter);
}

// A wine prefix of the test's own: a copy of the prefix that scripts/test-windows prepared, or one
// made here when there is none.
export class WinePrefix {
  static prepare(folder) {
    const path = join(folder, "prefix");
    const template = process.env.WINEPREFIX;
    if (template && existsSync(join(template, "system.reg"))) {
      execFileSync("cp", ["-a", template, path]);
    } else {
      const env = { ...process.env, WINEPREFIX: path, WINEDEBUG: "-all" };
      execFileSync("wine", ["wineboot", "--init"], { env, stdio: "ignore" });
      execFileSync("wineserver", ["-w"], { env, stdio: "ignore" });
    }
    return new WinePrefix(path);
  }

  constructor(path) {
    this.path = path;
  }

  // wine's tooltip traces name every balloon that the notification area shows (its title and
  // text), which is how the tests see the program's notifications.
  env() {
    return { WINEPREFIX: this.path, WINEDEBUG: "-all,trace+tooltips" };
  }

  // The Windows user's profile folder (C:\users\<name>) as Linux sees it.
  get profile() {
    const users = join(this.path, "drive_c", "users");
    const name = readdirSync(users).find((entry) => entry !== "Public");
    return join(users, name);
  }

  // A Windows path of the prefix ("C:\\users\\…") as Linux sees it.
  linuxPath(windowsPath) {
    const [, drive, rest] = /^([A-Za-z]):\\?(.*)$/.exec(windowsPath);
    return join(this.path, `drive_${drive.toLowerCase()}`, ...rest.split("\\").filter(Boolean));
  }

  // What an earlier program of the test left: its data, its settings and its downloads.
  clean() {
    const profile = this.profile;
    for (const base of [["AppData", "Roaming"], ["AppData", "Local"]])
      rmSync(join(profile, ...base, IDENTIFIER), { recursive: true, force: true });
    // wine links the profile's Downloads to the Linux home; the tests' downloads stay in the
    // prefix, in a folder of their own.
    const downloads = join(profile, "Downloads");
    if (lstatSync(downloads, { throwIfNoEntry: false })?.isSymbolicLink()) unlinkSync(downloads);
    rmSync(downloads, { recursive: true, force: true });
    mkdirSync(downloads);
  }

  // Ends every process of the prefix.
  kill() {
    try {
      execFileSync("wineserver", ["-k"], { env: { ...process.env, ...this.env() }, stdio: "ignore" });
    } catch {
      // no wine server ran
    }
  }
}

// The program under wine with its stand-in, the driver, Chromium and an attached chromedriver.
export class WindowsProgram extends Program {
  // Without `attach`, the caller waits for the page itself (or for the program's end).
  static async start({
    artifacts,
    prefix,
    logs,
    env = {},
    attach = true,
    refuseControllers = 0,
    userAgent,
    exe = process.env.MOVRA_STANDIN_PROGRAM,
  }) {
    assert.ok(exe, "MOVRA_STANDIN_PROGRAM names the program beside the stand-in");
    mkdirSync(logs, { recursive: true });
    // The browser keeps its profile in the program's user data folder, as the runtime does (in
    // its EBWebView folder): a browser started again after a crash, a restart or an update finds
    // the page's storage there. One browser at a time uses it.
    const browsers = [];
    const browser = async (userDataFolder) => {
      const current = browsers.at(-1);
      if (current?.running() && !current.stopping) return current;
      await current?.stopped;
      const profile = join(prefix.linuxPath(userDataFolder), "EBWebView");
      mkdirSync(profile, { recursive: true });
      browsers.push(await Chromium.start({ log: join(logs, "chromium.log"), profile }));
      return browsers.at(-1);
    };
    const driver = await StandinDriver.start({ browser, log: join(logs, "protocol.log"), refuseControllers, userAgent });
    const log = join(logs, "program.log");
    // A log of this start alone: an earlier run of the suite used the same folder.
    const output = openSync(log, "w");
    const child = spawn("wine", [exe], {
      env: { ...process.env, ...prefix.env(), ...env, MOVRA_STANDIN_PORT: String(driver.port) },
      stdio: ["ignore", output, output],
    });
    const exited = once(child, "exit").then(([code]) => code);
    const program = new WindowsProgram(prefix, driver, browsers, child, exited, artifacts, log);
    try {
      if (attach) await program.attach();
      return program;
    } catch (error) {
      await program.close();
      throw error;
    }
  }

  constructor(prefix, driver, browsers, child, exited, artifacts, log) {
    super(prefix.profile, null, null, artifacts, { binary: process.env.MOVRA_STANDIN_PROGRAM, ownsHome: false });
    this.prefix = prefix;
    this.standin = driver;
    this.browsers = browsers;
    this.child = child;
    this.exited = exited;
    this.log = log;
  }

  // The balloons that the notification area showed, as "title|text", oldest first (a balloon
  // drawn again is listed again). wine's explorer, which shows them, was started by the program
  // and writes into its log.
  balloons() {
    const text = readFileSync(this.log, "utf8");
    const shown = /TOOLTIPS_CalcTipSize L"((?:[^"\\]|\\.)*)"\n[^\n]*TOOLTIPS_CalcTipSize title L"((?:[^"\\]|\\.)*)"/g;
    return [...text.matchAll(shown)].map(([, body, title]) => `${fromDebugText(title)}|${fromDebugText(body)}`);
  }

  // The command lines of the programs that the program started, oldest first, when it runs with
  // wine's process traces on (WINEDEBUG with trace+process, see PROCESS_TRACES).
  startedCommandLines() {
    const text = readFileSync(this.log, "utf8");
    const started = /CreateProcessInternalW app (?:\(null\)|L"(?:[^"\\]|\\.)*") cmdline L"((?:[^"\\]|\\.)*)"/g;
    return [...text.matchAll(started)].map(([, commandLine]) => fromDebugText(commandLine));
  }

  // chromedriver on the page of the program's newest web view, once that page has started;
  // with `replacing`, on the page that the program made after that one.
  async attach({ replacing, timeoutMs = 120000 } = {}) {
    const link = await this.standin.link(timeoutMs);
    const page = await until(
      () => link.page !== replacing && link.page,
      "the program's web view",
      timeoutMs,
    );
    this.link = link;
    this.chromedriver?.stop();
    this.chromedriver = await startChromedriver();
    this.session = await this.chromedriver.attach(this.browsers.at(-1).debuggerAddress, page.targetId);
    await this.session.waitForPage(60000);
  }

  running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  async close() {
    await this.session?.detach().catch(() => undefined);
    this.chromedriver?.stop();
    if (this.running()) {
      this.prefix.kill();
      await Promise.race([this.exited, sleep(10000)]);
    }
    await this.standin.stop();
    for (const browser of this.browsers) await browser.stop();
  }
}

// Everything a test of the Windows program against the service needs, started once per file.
export class WindowsHarness {
  static async start(suite) {
    const folder = mkdtempSync(join(tmpdir(), `movra-windows-e2e-${suite}-`));
    const artifacts = join(process.env.MOVRA_E2E_ARTIFACTS ?? join(tmpdir(), "movra-e2e-artifacts"), `windows-${suite}`);
    const prefix = WinePrefix.prepare(folder);
    const service = await ServiceSimulator.start();
    return new WindowsHarness(folder, artifacts, prefix, service);
  }

  constructor(folder, artifacts, prefix, service) {
    this.folder = folder;
    this.artifacts = artifacts;
    this.prefix = prefix;
    this.service = service;
    this.programs = [];
    this.started = [];
    this.starts = 0;
  }

  // What any program of the file let go to the network of the app's own origin.
  appRequestsLeftToNetwork() {
    return this.started.flatMap((program) => program.standin.links.flatMap((link) => link.appRequestsLeftToNetwork()));
  }

  // A fresh program: the simulator is reset and nothing of an earlier program is left. With
  // `keep`, the program starts as the user starts it again: with what the earlier one left (its
  // data, its settings, its downloads) and the service as it is.
  async startProgram({ keep = false, ...options } = {}) {
    await this.closePrograms();
    if (!keep) {
      await this.service.reset();
      this.prefix.clean();
    }
    const logs = join(this.artifacts, `run-${++this.starts}`);
    const program = await WindowsProgram.start({ ...options, artifacts: this.artifacts, prefix: this.prefix, logs });
    this.programs.push(program);
    this.started.push(program);
    return program;
  }

  async closePrograms() {
    for (const program of this.programs.splice(0)) await program.close();
  }

  async stop() {
    await this.closePrograms();
    this.prefix.kill();
    await this.service.stop();
    rmSync(this.folder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}
