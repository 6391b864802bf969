// The quick search of the archive list at 2,000 to 50,000 entries, in the real program: the
// archive comes from the service simulator grown to that size (bench-service.mjs), the program
// signs in through its login form, and then, in the page, one character is typed into the search
// field (value set and an "input" event dispatched) or taken out again. Timed in the page from the
// event to the list's DOM being updated (a MutationObserver's callback, which runs right after the
// render), and to the layout of the new list (forced there). Median of many keystrokes each way.
//   node filter.mjs PROGRAM [KEYSTROKES] [SIZES]   (needs the env of bench/lib/simulated-build.sh)
import { ServiceSimulator } from "../../tests/e2e/harness.mjs";
import { BenchService } from "../lib/bench-service.mjs";
import { DrivenProgram, median, quantile, until } from "../lib/program.mjs";

const [program, keystrokesText = "40", sizesText = "2000,10000"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node filter.mjs PROGRAM [KEYSTROKES] [SIZES]");
  process.exit(2);
}
const keystrokes = Number(keystrokesText);
const sizes = sizesText.split(",").map(Number);
// Letters that leave between a tenth and two thirds of the list: most single letters occur in
// nearly every description and change nothing.
const LETTERS = ["j", "p", "v", "x", "ü"];
// No entry of the list is lower than this, so a list this many times as high holds them all.
const LOWEST_ROW_PX = 60;

const reloadOver = "return document.querySelector('.archive-list-refresh').dataset.loading !== 'true';";

const KEYSTROKE = `
  const [text, done] = arguments;
  const input = document.querySelector(".archive-list-search input");
  const list = document.querySelector(".archive-list");
  const reloading = () => document.querySelector(".archive-list-refresh").dataset.loading === "true";
  let start = 0;
  let reloaded = reloading();
  const observer = new MutationObserver(() => {
    observer.disconnect();
    const rendered = performance.now();
    void document.body.offsetHeight;
    const laidOut = performance.now();
    reloaded ||= reloading();
    requestAnimationFrame(() => done({
      rendered: rendered - start,
      laidOut: laidOut - start,
      mounted: document.querySelectorAll(".archive-item").length,
      listHeight: document.querySelector(".archive-list > ul").scrollHeight,
      reloaded,
    }));
  });
  observer.observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
  requestAnimationFrame(() => setTimeout(() => {
    start = performance.now();
    input.value = text;
    input.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: text ? "insertText" : "deleteContentBackward", data: text || null }));
    setTimeout(() => done({ error: "the list did not change for " + JSON.stringify(text) }), 20000);
  }, 0));`;

async function measure(size) {
  const simulator = await ServiceSimulator.start({ origin: "http://127.0.0.1:0" });
  const service = await BenchService.start({ origin: process.env.MOVRA_SERVICE_ORIGIN, upstream: simulator.origin, size });
  const driven = await DrivenProgram.start(program);
  const narrowing = [];
  const widening = [];
  try {
    await driven.open();
    await driven.waitFor(".login form");
    await driven.type(".login input[type=email]", "demo@movra.de");
    await driven.type(".login input[type=password]", "movra-demo");
    await driven.click(".login button[type=submit]");
    const height = "return document.querySelector('.archive-list > ul')?.scrollHeight ?? 0;";
    const fullHeight = await until(
      async () => {
        const shown = await driven.session.execute(height);
        return shown >= size * LOWEST_ROW_PX && shown;
      },
      `${size} entries in the list`,
      300000,
    );
    for (let i = 0; i < keystrokes; i++) {
      const letter = LETTERS[i % LETTERS.length];
      const typed = await driven.session.executeAsync(KEYSTROKE, [letter]);
      const deleted = await driven.session.executeAsync(KEYSTROKE, [""]);
      if (typed.error || deleted.error) throw new Error(typed.error ?? deleted.error);
      // The list's five-minute reload can fall into a keystroke at 50,000 entries; such a pair
      // measures the reload, so it is taken again once the reload is over.
      if (typed.reloaded || deleted.reloaded) {
        console.error(`${size} "${letter}": the archive reloaded meanwhile; again`);
        await until(() => driven.session.execute(reloadOver), "the reload to end", 300000);
        i--;
        continue;
      }
      // Rows not yet laid out count with the last measured height of their kind, so the whole
      // list's height may change when a row of another height is measured.
      if (deleted.listHeight !== fullHeight)
        console.error(`the cleared search is ${deleted.listHeight} px high, not ${fullHeight}`);
      narrowing.push(typed);
      widening.push(deleted);
      console.error(
        `${size} "${letter}": ${typed.laidOut.toFixed(1)} ms (${typed.mounted} rows mounted), ` +
          `back in ${deleted.laidOut.toFixed(1)} ms (${deleted.mounted} rows mounted)`,
      );
    }
  } finally {
    await driven.close();
    await service.stop();
    await simulator.stop();
  }
  return { narrowing, widening };
}

const describe = (name, runs) => {
  const rendered = runs.map((run) => run.rendered);
  const laidOut = runs.map((run) => run.laidOut);
  console.log(
    `${name}: median ${median(rendered).toFixed(1)} ms to the updated list, ` +
      `${median(laidOut).toFixed(1)} ms with its layout (p90 ${quantile(laidOut, 0.9).toFixed(1)} ms), ${runs.length} keystrokes`,
  );
};
for (const size of sizes) {
  const { narrowing, widening } = await measure(size);
  describe(`${size} entries, typing one letter`, narrowing);
  describe(`${size} entries, deleting it again`, widening);
  const laidOut = (runs) => runs.map((r) => r.laidOut);
  const worst = Math.max(median(laidOut(narrowing)), median(laidOut(widening)));
  const worstP90 = Math.max(quantile(laidOut(narrowing), 0.9), quantile(laidOut(widening), 0.9));
  console.log(
    `${size} entries, slower median: ${(worst / 16.7).toFixed(2)} frames of 16.7 ms (goal: under one frame), ` +
      `slower p90: ${(worstP90 / 16.7).toFixed(2)} frames (goal: under two)`,
  );
}
