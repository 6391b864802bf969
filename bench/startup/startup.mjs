// Start-up of the program against the floor (bench/startup/floor.cpp), measured the same way for
// both: WebKitWebDriver launches each with "--automation" and a fresh home, and the time runs from
// the request that launches it until a lookup through the driver first finds the login form
// (".login form", which both pages have). Runs alternate; the figure is the median of each.
//   node startup.mjs PROGRAM FLOOR [RUNS]
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";
import { DrivenProgram, median, quantile } from "../lib/program.mjs";

const [program, floor, runsText = "15"] = process.argv.slice(2);
if (!program || !floor) {
  console.error("usage: node startup.mjs PROGRAM FLOOR [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const FORM = ".login form";

async function shown(binary) {
  const driven = await DrivenProgram.start(binary);
  try {
    const start = performance.now();
    await driven.open();
    for (;;) {
      try {
        await driven.find(FORM);
        return performance.now() - start;
      } catch {
        await sleep(2);
      }
      if (performance.now() - start > 30000) throw new Error(`${binary} never showed ${FORM}`);
    }
  } finally {
    await driven.close();
  }
}

const times = { program: [], floor: [] };
// One start of each first, not counted: it brings the libraries into the page cache.
await shown(floor);
await shown(program);
for (let run = 0; run < runs; run++) {
  for (const [name, binary] of run % 2 ? [["program", program], ["floor", floor]] : [["floor", floor], ["program", program]]) {
    const ms = await shown(binary);
    times[name].push(ms);
    console.error(`run ${run + 1}: ${name} ${ms.toFixed(0)} ms`);
  }
}
const line = (name) =>
  `${name}: median ${median(times[name]).toFixed(0)} ms (min ${Math.min(...times[name]).toFixed(0)}, ` +
  `p90 ${quantile(times[name], 0.9).toFixed(0)}) over ${runs} runs`;
console.log(line("floor"));
console.log(line("program"));
console.log(`ratio program / floor: ${(median(times.program) / median(times.floor)).toFixed(2)} (goal <= 1.3)`);
