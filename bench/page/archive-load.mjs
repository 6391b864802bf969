// The archive's reload at 2,000, 10,000 and 50,000 entries, in the real program, against its floor
// in the same web view: the page fetching the very same bytes itself from the loopback pass-through
// with fetch() and JSON.parse. The program's reload runs from a click on "Aktualisieren" until the
// refresh button stops spinning (the store has the new list and the list has drawn it); the floor
// from fetch() until JSON.parse has returned. For both, a timer task queued over and over measures
// the longest gap between two of its runs: how long input would have waited at worst. Before the
// runs, with the archive loaded at sign-in and the program at rest for a few seconds, the resident
// memory of its process tree (the floor's runs would leave their own garbage in it).
//   node archive-load.mjs PROGRAM [RUNS] [SIZES]   (needs the env of bench/lib/simulated-build.sh)
import { setTimeout as sleep } from "node:timers/promises";
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { BenchService } from "../lib/bench-service.mjs";
import { DrivenProgram, median, until } from "../lib/program.mjs";

const [program, runsText = "5", sizesText = "2000,10000,50000"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node archive-load.mjs PROGRAM [RUNS] [SIZES]");
  process.exit(2);
}
const runs = Number(runsText);
const sizes = sizesText.split(",").map(Number);
const LOWEST_ROW_PX = 60;

// Shared by both scripts: a timer loop that notes the longest gap between its runs.
const GAP_WATCH = `
  const watch = { last: performance.now(), longest: 0, endedAt: 0, on: true };
  const tick = () => {
    const now = performance.now();
    if (now - watch.last > watch.longest) [watch.longest, watch.endedAt] = [now - watch.last, now];
    watch.last = now;
    if (watch.on) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const stopWatch = () => {
    watch.on = false;
    return Math.max(watch.longest, performance.now() - watch.last);
  };`;

const RELOAD = `
  const [done] = arguments;
  const refresh = document.querySelector(".archive-list-refresh");
  ${GAP_WATCH}
  let loading = false;
  let start = 0;
  const observer = new MutationObserver(() => {
    if (refresh.dataset.loading === "true") loading = true;
    else if (loading) {
      const took = performance.now() - start;
      observer.disconnect();
      const gap = stopWatch();
      done({ took, gap, gapEnded: watch.endedAt - start });
    }
  });
  observer.observe(refresh, { attributes: true });
  setTimeout(() => {
    start = performance.now();
    refresh.click();
  }, 50);
  setTimeout(() => done({ error: "the reload did not end" }), 120000);`;

const FLOOR = `
  const [url, done] = arguments;
  ${GAP_WATCH}
  setTimeout(async () => {
    try {
      const start = performance.now();
      const response = await fetch(url);
      const value = JSON.parse(await response.text());
      const took = performance.now() - start;
      done({ took, gap: stopWatch(), entries: value.archived_broadcasts.length });
    } catch (error) {
      done({ error: String(error) });
    }
  }, 50);`;

async function measure(size) {
  const simulator = await ServiceSimulator.start({ origin: "http://127.0.0.1:0" });
  const service = await BenchService.start({ origin: process.env.MOVRA_SERVICE_ORIGIN, upstream: simulator.origin, size });
  const driven = await DrivenProgram.start(program);
  const loads = [];
  const floors = [];
  let rssMiB = 0;
  try {
    await driven.open();
    await driven.waitFor(".login form");
    await driven.type(".login input[type=email]", "demo@movra.de");
    await driven.type(".login input[type=password]", "movra-demo");
    await driven.click(".login button[type=submit]");
    const height = "return document.querySelector('.archive-list > ul')?.scrollHeight ?? 0;";
    await until(
      async () => (await driven.session.execute(height)) >= size * LOWEST_ROW_PX,
      `${size} entries in the list`,
      300000,
    );
    await sleep(5000);
    rssMiB = driven.memory().reduce((sum, process) => sum + process.rssKiB, 0) / 1024;
    // In turns, so that the machine's load weighs on both alike; with a pause before each, so
    // that collecting the garbage of the one before falls outside it.
    for (let i = 0; i < runs; i++) {
      await sleep(1000);
      const load = await driven.session.executeAsync(RELOAD, []);
      await sleep(1000);
      const floor = await driven.session.executeAsync(FLOOR, [service.floorArchiveURL]);
      if (load.error || floor.error) throw new Error(load.error ?? floor.error);
      if (floor.entries !== size) throw new Error(`the floor read ${floor.entries} entries, not ${size}`);
      loads.push(load);
      floors.push(floor);
      console.error(
        `${size}: reload ${load.took.toFixed(0)} ms (gap ${load.gap.toFixed(0)} ms, ended at ${load.gapEnded.toFixed(0)} ms), ` +
          `floor ${floor.took.toFixed(0)} ms (gap ${floor.gap.toFixed(0)} ms)`,
      );
    }
  } finally {
    await driven.close();
    await service.stop();
    await simulator.stop();
  }
  return { loads, floors, rssMiB };
}

for (const size of sizes) {
  const { loads, floors, rssMiB } = await measure(size);
  const load = median(loads.map((run) => run.took));
  const floor = median(floors.map((run) => run.took));
  const gap = median(loads.map((run) => run.gap));
  const floorGap = median(floors.map((run) => run.gap));
  console.log(
    `${size} entries, archive load: median ${load.toFixed(0)} ms, floor (fetch + JSON.parse) ` +
      `${floor.toFixed(0)} ms, ratio ${(load / floor).toFixed(2)}; longest main-thread gap: median ` +
      `${gap.toFixed(0)} ms (floor ${floorGap.toFixed(0)} ms); ${runs} runs each; ` +
      `RSS at rest ${rssMiB.toFixed(0)} MiB`,
  );
}
