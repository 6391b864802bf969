// What the benchmarks under bench/ share: a program started through its own WebKitWebDriver with
// a fresh home, the memory of its process tree, and medians.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Session } from "../../tests/e2e/webdriver.mjs";

export const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

export async function until(check, what, timeoutMs = 30000, pauseMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await Promise.resolve()
      .then(check)
      .catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(pauseMs);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The pids of every process below `root`, the root included.
export function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

// Whether the process still runs (a zombie waiting for its parent does not).
function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat[stat.lastIndexOf(")") + 2] !== "Z";
  } catch {
    return false;
  }
}

// Proportional and resident set size in KiB, and the command name, of one process.
export function memoryOf(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
  const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  return { pid, name, pssKiB: field("Pss"), rssKiB: field("Rss") };
}

// A program (ours or the floor) launched by WebKitWebDriver with "--automation", in a home of its
// own so that every start finds no data of an earlier one.
export class DrivenProgram {
  static async start(binary, { env = {} } = {}) {
    const home = mkdtempSync(join(tmpdir(), "movra-bench-home-"));
    mkdirSync(join(home, "Downloads"));
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CACHE_HOME: join(home, "cache"),
        XDG_CONFIG_HOME: join(home, "config"),
        ...env,
      },
      stdio: ["ignore", "ignore", "ignore"],
    });
    const base = `http://127.0.0.1:${port}`;
    await until(() => fetch(`${base}/status`).then((r) => r.ok), "WebKitWebDriver", 10000, 20);
    return new DrivenProgram(binary, home, driver, base);
  }

  constructor(binary, home, driver, base) {
    this.binary = binary;
    this.home = home;
    this.driver = driver;
    this.base = base;
  }

  // Launches the program; answers once the driver has its session.
  async open() {
    this.session = await Session.open({ base: this.base }, this.binary);
  }

  // The program's own process: the driver's child.
  pid() {
    return processTree(this.driver.pid).find((pid) => pid !== this.driver.pid);
  }

  // Every process of the program: main, network and web processes (and sandbox helpers).
  memory() {
    const root = this.pid();
    return processTree(root).flatMap((pid) => {
      try {
        return [memoryOf(pid)];
      } catch {
        return [];
      }
    });
  }

  async find(selector) {
    const found = await this.session.send("POST", "/element", { using: "css selector", value: selector });
    return found[ELEMENT_KEY];
  }

  present(selector) {
    return this.session.execute("return !!document.querySelector(arguments[0]);", [selector]);
  }

  waitFor(selector, timeoutMs = 30000) {
    return until(() => this.present(selector), `"${selector}"`, timeoutMs);
  }

  async click(selector) {
    await this.session.send("POST", `/element/${await this.find(selector)}/click`, {});
  }

  async type(selector, text) {
    await this.session.send("POST", `/element/${await this.find(selector)}/value`, { text });
  }

  // Ends the session, which closes the window and so the program, and waits until every one of
  // its processes has gone before the home is removed.
  async close() {
    const root = this.pid();
    const tree = root ? processTree(root) : [];
    await this.session?.close().catch(() => undefined);
    const alive = () => tree.filter(running);
    await until(() => alive().length === 0, "the program to end", 10000, 20).catch(() => {
      for (const pid of alive()) process.kill(pid, "SIGKILL");
    });
    const exited = once(this.driver, "exit");
    this.driver.kill();
    await exited;
    try {
      rmSync(this.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      console.error(`left ${this.home} behind: ${error.message}`);
    }
  }
}
