// Memory of the program showing the demo account's archive against the floor showing its page:
// the proportional set size (PSS, /proc/PID/smaps_rollup) summed over each program's process tree
// (main process, WebKitNetworkProcess, WebKitWebProcess and any sandbox helpers), taken after the
// view is shown and the page has been idle for a while. Programs run one at a time, alternating,
// so that no page is shared between them.
//   node memory.mjs PROGRAM FLOOR [RUNS]   (needs the env of bench/lib/simulated-build.sh)
import { setTimeout as sleep } from "node:timers/promises";
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { DrivenProgram, median } from "../lib/program.mjs";

const [program, floor, runsText = "5"] = process.argv.slice(2);
if (!program || !floor) {
  console.error("usage: node memory.mjs PROGRAM FLOOR [RUNS]");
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

async function measure(binary, steps) {
  const driven = await DrivenProgram.start(binary);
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

const results = { program: [], floor: [] };
try {
  for (let run = 0; run < runs; run++) {
    const order = run % 2 ? ["program", "floor"] : ["floor", "program"];
    for (const name of order) {
      if (name === "program") await service.reset();
      const result = await measure(name === "program" ? program : floor, name === "program" ? showArchive : async () => {});
      results[name].push(result);
      const parts = result.processes.map((p) => `${p.name} ${(p.pssKiB / 1024).toFixed(1)}`).join(", ");
      console.error(`run ${run + 1}: ${name} PSS ${(result.pss / 1024).toFixed(1)} MiB (${parts})`);
    }
  }
} finally {
  await service.stop();
}

const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
for (const name of ["floor", "program"]) {
  console.log(
    `${name}: median PSS ${mib(median(results[name].map((r) => r.pss)))}, ` +
      `median RSS ${mib(median(results[name].map((r) => r.rss)))} over ${runs} runs`,
  );
}
const ratio = (key) => median(results.program.map((r) => r[key])) / median(results.floor.map((r) => r[key]));
console.log(`ratio program / floor: PSS ${ratio("pss").toFixed(2)} (goal <= 1.25), RSS ${ratio("rss").toFixed(2)}`);
