// Headless Chromium stands in for the web-view runtime's browser: one instance per program run,
// with a profile of its own, reached through its DevTools protocol (cdp.mjs) and by chromedriver.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Connection } from "./cdp.mjs";

export class Chromium {
  // With `profile`, the browser keeps its data there (a browser started again after a crash
  // finds the page's storage, as the runtime does in the program's user data folder) and leaves
  // it in place; otherwise it has a profile of its own for its lifetime.
  static async start({ log, profile: given } = {}) {
    const profile = given ?? mkdtempSync(join(tmpdir(), "movra-chromium-"));
    rmSync(join(profile, "DevToolsActivePort"), { force: true });
    const output = log ? openSync(log, "a") : "ignore";
    const child = spawn(
      "chromium",
      [
        "--headless=new",
        "--no-sandbox",
        "--remote-debugging-port=0",
        `--user-data-dir=${profile}`,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-popup-blocking",
        "--window-size=1024,700",
        "about:blank",
      ],
      // A group of its own, so that its helper processes end with it.
      { stdio: ["ignore", output, output], detached: true },
    );
    try {
      const [port, path] = await activePort(profile, child);
      const connection = await Connection.open(`ws://127.0.0.1:${port}${path}`);
      return new Chromium(child, given ? null : profile, port, connection);
    } catch (error) {
      process.kill(-child.pid, "SIGKILL");
      if (!given) rmSync(profile, { recursive: true, force: true });
      throw error;
    }
  }

  constructor(child, ownProfile, port, connection) {
    this.child = child;
    this.ownProfile = ownProfile;
    this.port = port;
    this.connection = connection;
  }

  get debuggerAddress() {
    return `127.0.0.1:${this.port}`;
  }

  running() {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  // The browser's end as a crash would bring it: the whole process group at once.
  async kill() {
    const exited = this.running() ? once(this.child, "exit") : Promise.resolve();
    this.signal("SIGKILL");
    await exited;
  }

  // Ends the browser as the runtime ends its own when the last web view has gone: through its
  // own shutdown, which writes the page's storage to the profile. A signal to the group would end
  // the storage process at once and lose what it had not written yet.
  async stop() {
    if (this.running()) {
      const exited = once(this.child, "exit");
      this.connection.send("Browser.close").catch(() => undefined);
      await Promise.race([exited, sleep(10000)]);
    }
    await Promise.race([this.connection.close(), sleep(2000)]);
    if (this.running()) {
      const exited = once(this.child, "exit");
      this.signal("SIGTERM");
      await Promise.race([exited, sleep(5000)]);
    }
    await this.kill();
    if (this.ownProfile) rmSync(this.ownProfile, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
  }

  signal(name) {
    try {
      process.kill(-this.child.pid, name);
    } catch {
      // the group has ended
    }
  }
}

// Chromium writes the port it chose, and its browser endpoint, into the profile.
async function activePort(profile, child) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`chromium ended with ${child.exitCode}`);
    try {
      const [port, path] = readFileSync(join(profile, "DevToolsActivePort"), "utf8").split("\n");
      if (port && path) return [Number(port), path];
    } catch {
      // not written yet
    }
    await sleep(50);
  }
  throw new Error("chromium did not open its DevTools port");
}
