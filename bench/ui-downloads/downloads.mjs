// Three parallel downloads through the program's interface against three curl processes, both
// fetching the same three HD recordings into the same kind of folder. The service simulator sits
// behind bench-service.mjs, which serves the three files as sparse files of LARGE_FILE_MIB each
// (default 1024), so that the click and the set-up do not weigh in the figures.
// Ours: the program signs in, the settings allow three parallel downloads, and one script in the
// page clicks the three "HD" buttons; the time runs from that request until the three finished
// files (moved into place only after they are synced) have their full size. Peers: `curl -o` for
// the three at once, and the same followed by `sync` of the three files, which is the guarantee
// the program gives. CPU time (user + system) is taken from /proc for the program's process tree
// and from the shell's `times` for curl; the web process's share is shown per update of the page's
// download rows (counted by a MutationObserver in the page). Runs alternate; medians.
//   node downloads.mjs PROGRAM [RUNS]   (needs the env of bench/lib/simulated-build.sh)
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { BenchService } from "../lib/bench-service.mjs";
import { DrivenProgram, median, processTree, until } from "../lib/program.mjs";

const [program, runsText = "3"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node downloads.mjs PROGRAM [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const CLOCK_TICK = 100; // USER_HZ on Linux
const CTRL_A = "\uE009a\uE000";
const FILE_BYTES = Number(process.env.LARGE_FILE_MIB ?? 1024) * 2 ** 20;

async function recordedArchive(service) {
  const archive = await service.archive();
  return archive.filter((entry) => entry.recorded).sort((a, b) => Date.parse(b.starts_at) - Date.parse(a.starts_at));
}

// The three newest recordings with an HD file, with their place in the list (newest first); the
// pass-through serves those files at the size asked for.
async function chooseFiles(simulator) {
  const recorded = await recordedArchive(simulator);
  const files = [];
  for (const [index, entry] of recorded.entries()) {
    const hd = entry.files.find((file) => file.quality === "hd");
    if (!hd || files.length === 3) continue;
    const name = decodeURIComponent(new URL(hd.file).pathname.split("/").at(-1));
    files.push({ index, id: entry.id, name, size: FILE_BYTES });
  }
  return files;
}

const webProcesses = (pids) =>
  pids.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });

function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks / CLOCK_TICK;
}

const complete = (folder, files) =>
  files.every((file) => existsSync(join(folder, file.name)) && statSync(join(folder, file.name)).size === file.size);

async function throughUi(files) {
  const driven = await DrivenProgram.start(program);
  try {
    await driven.open();
    await driven.waitFor(".login form");
    await driven.type(".login input[type=email]", "demo@movra.de");
    await driven.type(".login input[type=password]", "movra-demo");
    await driven.click(".login button[type=submit]");
    await driven.waitFor(".archive-item");
    await driven.click(".sidebar li:nth-child(3)");
    await driven.waitFor(".settings input[type=number]");
    await driven.type(".settings input[type=number]", CTRL_A);
    await driven.type(".settings input[type=number]", "3");
    await driven.click(".sidebar li:nth-child(1)");
    await driven.waitFor(".archive-item-buttons");
    const folder = join(driven.home, "Downloads");
    const pids = processTree(driven.pid());
    const web = webProcesses(pids);
    const cpuBefore = cpuSeconds(pids);
    const mainBefore = cpuSeconds(pids.slice(0, 1));
    const webBefore = cpuSeconds(web);
    await driven.session.execute(
      `window.benchUpdates = 0;
       new MutationObserver(() => window.benchUpdates++).observe(document.querySelector(".archive-list"),
         { childList: true, subtree: true, characterData: true, attributes: true });`,
    );
    const start = performance.now();
    const clicked = await driven.session.execute(
      `const recorded = document.querySelectorAll(".archive-list > ul > li:first-child > ul > li");
       let clicked = 0;
       for (const index of arguments[0]) {
         const button = [...recorded[index].querySelectorAll(".archive-item-buttons li")]
           .find((li) => li.textContent.trim() === "HD");
         if (button) { button.click(); clicked++; }
       }
       return clicked;`,
      [files.map((file) => file.index)],
    );
    if (clicked !== 3) throw new Error(`found ${clicked} of the three HD buttons`);
    await until(() => complete(folder, files), "the three downloads", 600000, 10);
    const seconds = (performance.now() - start) / 1000;
    const cpu = cpuSeconds(pids) - cpuBefore;
    const mainCpu = cpuSeconds(pids.slice(0, 1)) - mainBefore;
    const webCpu = cpuSeconds(web) - webBefore;
    const updates = await driven.session.execute("return window.benchUpdates;");
    return { seconds, cpu, mainCpu, webCpu, updates };
  } finally {
    await driven.close();
  }
}

async function withCurl(files, sync) {
  const folder = mkdtempSync(join(tmpdir(), "movra-bench-curl-"));
  try {
    const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
    const fetches = files.map((f) => `curl -sf -o ${quoted(join(folder, f.name))} ${quoted(f.url)} &`).join(" ");
    const syncs = sync ? `sync ${files.map((f) => quoted(join(folder, f.name))).join(" ")};` : "";
    const start = performance.now();
    const shell = spawn("bash", ["-c", `${fetches} wait; ${syncs} times`], { stdio: ["ignore", "pipe", "inherit"] });
    let output = "";
    shell.stdout.on("data", (chunk) => (output += chunk));
    const [code] = await once(shell, "exit");
    const seconds = (performance.now() - start) / 1000;
    if (code !== 0 || !complete(folder, files)) throw new Error("curl did not fetch the three files");
    // The second line of `times` holds the children's user and system time, as "XmY.YYYs".
    const [user, system] = output.trim().split("\n")[1].split(" ").map((t) => {
      const [, minutes, secs] = /(\d+)m([\d.]+)s/.exec(t);
      return Number(minutes) * 60 + Number(secs);
    });
    return { seconds, cpu: user + system };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const simulator = await ServiceSimulator.start({ origin: "http://127.0.0.1:0" });
const results = { ours: [], curl: [], curlSync: [] };
let files;
let service;
try {
  files = await chooseFiles(simulator);
  service = await BenchService.start({
    origin: process.env.MOVRA_SERVICE_ORIGIN,
    upstream: simulator.origin,
    largeFileIDs: files.map((file) => file.id),
    largeFileBytes: FILE_BYTES,
  });
  for (const file of files) {
    service.makeFile(file.name, FILE_BYTES);
    file.url = service.largeFileURL(file.name);
  }
  const total = files.reduce((sum, file) => sum + file.size, 0);
  console.error(`three files of ${(total / 2 ** 20).toFixed(1)} MiB together`);
  for (let run = 0; run < runs; run++) {
    const order = run % 2 ? ["curl", "curlSync", "ours"] : ["ours", "curl", "curlSync"];
    for (const name of order) {
      await simulator.reset();
      const result = name === "ours" ? await throughUi(files) : await withCurl(files, name === "curlSync");
      results[name].push(result);
      const main =
        result.mainCpu === undefined
          ? ""
          : ` (main process ${result.mainCpu.toFixed(2)} s, web process ${result.webCpu.toFixed(2)} s ` +
            `for ${result.updates} updates of the list)`;
      console.error(`run ${run + 1}: ${name} ${result.seconds.toFixed(2)} s, CPU ${result.cpu.toFixed(2)} s${main}`);
      await sleep(500);
    }
  }
} finally {
  await service?.stop();
  await simulator.stop();
}

const total = files.reduce((sum, file) => sum + file.size, 0) / 2 ** 20;
const rate = (name) => total / median(results[name].map((r) => r.seconds));
const cpu = (name) => median(results[name].map((r) => r.cpu));
for (const [name, label] of [["ours", "program (UI)"], ["curl", "3 × curl -o"], ["curlSync", "3 × curl -o + sync"]])
  console.log(`${label}: ${rate(name).toFixed(1)} MiB/s combined, CPU ${cpu(name).toFixed(2)} s (median of ${runs})`);
console.log(`throughput ratio ours / curl -o: ${(rate("ours") / rate("curl")).toFixed(2)} (goal >= 0.95)`);
console.log(`throughput ratio ours / curl -o + sync: ${(rate("ours") / rate("curlSync")).toFixed(2)}`);
const mainCpu = median(results.ours.map((r) => r.mainCpu));
console.log(`CPU ratio ours / curl -o: ${(cpu("ours") / cpu("curl")).toFixed(2)} (goal <= 1.0); ` +
  `main process alone (the transfers) ${mainCpu.toFixed(2)} s: ${(mainCpu / cpu("curl")).toFixed(2)}`);
const webCpu = median(results.ours.map((r) => r.webCpu));
const perUpdate = median(results.ours.map((r) => (1000 * r.webCpu) / Math.max(1, r.updates)));
console.log(`web process ${webCpu.toFixed(2)} s, ${perUpdate.toFixed(1)} ms per update of the list`);
