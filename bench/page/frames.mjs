// Whether the page's two animations stay smooth, and what they cost: the spinning refresh icon
// (a CSS animation) and the details pane's picture, which moves at a third of the scroll speed
// while the pane scrolls (here by 4 px every frame). For each, over a few seconds, the intervals
// between animation frames in the page (median, 95th percentile, and frames later than 1.5
// intervals of 60 Hz) and the web process's CPU time per second.
//   node frames.mjs PROGRAM [SECONDS]   (needs the env of bench/lib/simulated-build.sh)
import { readFileSync } from "node:fs";
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { BenchService } from "../lib/bench-service.mjs";
import { DrivenProgram, median, processTree, quantile } from "../lib/program.mjs";

const [program, secondsText = "4"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node frames.mjs PROGRAM [SECONDS]");
  process.exit(2);
}
const seconds = Number(secondsText);
const CLOCK_TICK = 100; // USER_HZ on Linux

const FRAMES = `
  const [animation, seconds, done] = arguments;
  const refresh = document.querySelector(".archive-list-refresh");
  const pane = document.querySelector(".details");
  if (animation === "spinner") refresh.dataset.loading = "true";
  const intervals = [];
  let last = performance.now();
  const end = last + seconds * 1000;
  const frame = (now) => {
    intervals.push(now - last);
    last = now;
    if (animation === "parallax") pane.scrollTop = (pane.scrollTop + 4) % (pane.scrollHeight - pane.clientHeight);
    if (now < end) return requestAnimationFrame(frame);
    refresh.dataset.loading = "false";
    done(intervals.slice(1));
  };
  requestAnimationFrame(frame);`;

function webCpuSeconds(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks / CLOCK_TICK;
}

const simulator = await ServiceSimulator.start({ origin: "http://127.0.0.1:0" });
const service = await BenchService.start({ origin: process.env.MOVRA_SERVICE_ORIGIN, upstream: simulator.origin });
const driven = await DrivenProgram.start(program);
try {
  await driven.open();
  await driven.waitFor(".login form");
  await driven.type(".login input[type=email]", "demo@movra.de");
  await driven.type(".login input[type=password]", "movra-demo");
  await driven.click(".login button[type=submit]");
  await driven.waitFor(".details-background");
  await driven.session.execute("return new Promise((resolve) => setTimeout(resolve, 2000));");
  for (const animation of ["spinner", "parallax"]) {
    const cpuBefore = webCpuSeconds(driven.pid());
    const intervals = await driven.session.executeAsync(FRAMES, [animation, seconds]);
    const cpu = (webCpuSeconds(driven.pid()) - cpuBefore) / seconds;
    const late = intervals.filter((interval) => interval > 25).length;
    console.log(
      `${animation}: ${intervals.length} frames in ${seconds} s, interval median ${median(intervals).toFixed(1)} ms, ` +
        `p95 ${quantile(intervals, 0.95).toFixed(1)} ms, ${late} later than 25 ms; ` +
        `web process ${(1000 * cpu).toFixed(0)} ms CPU per second`,
    );
  }
} finally {
  await driven.close();
  await service.stop();
  await simulator.stop();
}
