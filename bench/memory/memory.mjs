// Memory of the program showing the demo account's archive, and of the program's shell showing the
// floor's page (the program built with that page in place of its interface), against the floor
// showing its page: the proportional set size (PSS, /proc/PID/smaps_rollup) summed over each
// program's process tree (main process, WebKitNetworkProcess, WebKitWebProcess and any sandbox
// helpers), taken after the view is shown and the page has been idle for a while. The floor runs
// twice: with the engine's defaults, and drawing without compositing as the program does on a
// machine without a GPU, so that the shell's overhead is also seen drawing for drawing. Programs
// run one at a time, in turns, so that no page is shared between them.
//   node memory.mjs PROGRAM SHELL FLOOR [RUNS]   (needs the env of bench/lib/simulated-build.sh)
import { setTimeout as sleep } from "node:timers/promises";
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { DrivenProgram, median } from "../lib/program.mjs";

const [program, shell, floor, runsText = "5"] = process.argv.slice(2);
if (!program || !shell || !floor) {
  console.error("usage: node memory.mjs PROGRAM SHELL FLOOR [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const SETTLE_MS = 5000;

// Until every picture on the page has loaded (or failed) and nothing changed for a moment.
async function idle(driven) {
  const pending = "return [...document.images].filter((image) => !image.complete).length;";
  for (let i = 0; i < 100 && (await driven.session.execute(pending)) > 0; i++) await sleep(100);
  await sleep(SETTLE_MS);
}

async function measure({ binary, env }, steps) {
  const driven = await DrivenProgram.start(binary, { env });
  try {
    await driven.open();
    await driven.waitFor(".login form");
    await steps(driven);
    await idle(driven);
    const processes = driven.memory();
    const sum = (key) => processes.reduce((total, p) => total + p[key], 0);
    return { pss: sum("pssKiB"), rss: sum("rssKiB"), processes };
  } finally {
    await driven.close();
  }
}

const service = await ServiceSimulator.start();
const account = await service.account();
const showArchive = async (driven) => {
  await driven.type(".login input[type=email]", account.email);
  await driven.type(".login input[type=password]", account.password);
  await driven.click(".login button[type=submit]");
  await driven.waitFor(".archive-item");
};

const binaries = {
  floor: { binary: floor },
  "floor without compositing": { binary: floor, env: { WEBKIT_DISABLE_COMPOSITING_MODE: "1" } },
  shell: { binary: shell },
  program: { binary: program },
};
const results = Object.fromEntries(Object.keys(binaries).map((name) => [name, []]));
const names = Object.keys(results);
try {
  for (let run = 0; run < runs; run++) {
    const order = [...names.slice(run % names.length), ...names.slice(0, run % names.length)];
    for (const name of order) {
      if (name === "program") await service.reset();
      const result = await measure(binaries[name], name === "program" ? showArchive : async () => {});
      results[name].push(result);
      const parts = result.processes.map((p) => `${p.name} ${(p.pssKiB / 1024).toFixed(1)}`).join(", ");
      console.error(`run ${run + 1}: ${name} PSS ${(result.pss / 1024).toFixed(1)} MiB (${parts})`);
    }
  }
} finally {
  await service.stop();
}

const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
for (const name of names) {
  console.log(
    `${name}: median PSS ${mib(median(results[name].map((r) => r.pss)))}, ` +
      `median RSS ${mib(median(results[name].map((r) => r.rss)))} over ${runs} runs`,
  );
}
const ratio = (name, key, peer = "floor") =>
  median(results[name].map((r) => r[key])) / median(results[peer].map((r) => r[key]));
// The tree lists the program's own process first.
const parts = {
  main: (processes) => processes[0].pssKiB,
  network: (processes) => processes.filter((p) => p.name.startsWith("WebKitNetwork")).reduce((sum, p) => sum + p.pssKiB, 0),
  web: (processes) => processes.filter((p) => p.name.startsWith("WebKitWebProc")).reduce((sum, p) => sum + p.pssKiB, 0),
};
const byProcess = (name) =>
  Object.entries(parts)
    .map(([part, pss]) => `${part} ${mib(median(results[name].map((r) => pss(r.processes))))}`)
    .join(", ");
for (const name of names) console.log(`${name} by process: ${byProcess(name)}`);
for (const peer of ["floor", "floor without compositing"]) {
  const against = (name) => `PSS ${ratio(name, "pss", peer).toFixed(2)}, RSS ${ratio(name, "rss", peer).toFixed(2)}`;
  console.log(`against the ${peer}: shell (the same page) ${against("shell")} (goal <= 1.1); program ${against("program")} (goal <= 1.25)`);
}
