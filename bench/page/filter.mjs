// The quick search of the archive list with 2,000 entries, in the real program: the archive comes
// from the service simulator grown to 2,000 broadcasts (inflated-service.mjs), the program signs
// in through its login form, and then, in the page, one character is typed into the search field
// (value set and an "input" event dispatched) or taken out again. Timed in the page from the event
// to the list's DOM being updated (a MutationObserver's callback, which runs right after the
// render), and to the layout of the new list (forced there). Median of many keystrokes each way.
//   node filter.mjs PROGRAM [KEYSTROKES]   (needs the env of bench/lib/simulated-build.sh)
import { API_KEY } from "../../tests/e2e/harness.mjs";
import { DrivenProgram, median, quantile, until } from "../lib/program.mjs";
import { InflatedService } from "./inflated-service.mjs";

const [program, keystrokesText = "40"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node filter.mjs PROGRAM [KEYSTROKES]");
  process.exit(2);
}
const SIZE = 2000;
const keystrokes = Number(keystrokesText);
// Letters that leave between a tenth and two thirds of the list: most single letters occur in
// nearly every description and change nothing.
const LETTERS = ["j", "p", "v", "x", "ü"];

const KEYSTROKE = `
  const [text, done] = arguments;
  const input = document.querySelector(".archive-list-search input");
  const list = document.querySelector(".archive-list");
  let start = 0;
  const observer = new MutationObserver(() => {
    observer.disconnect();
    const rendered = performance.now();
    void document.body.offsetHeight;
    const laidOut = performance.now();
    requestAnimationFrame(() => done({
      rendered: rendered - start,
      laidOut: laidOut - start,
      items: document.querySelectorAll(".archive-item").length,
    }));
  });
  observer.observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
  requestAnimationFrame(() => setTimeout(() => {
    start = performance.now();
    input.value = text;
    input.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: text ? "insertText" : "deleteContentBackward", data: text || null }));
    setTimeout(() => done({ error: "the list did not change for " + JSON.stringify(text) }), 5000);
  }, 0));`;

const service = await InflatedService.start({
  origin: process.env.MOVRA_SERVICE_ORIGIN,
  binary: process.env.MOVRA_SERVICE_SIM,
  apiKey: API_KEY,
  size: SIZE,
});
const driven = await DrivenProgram.start(program);
const narrowing = [];
const widening = [];
try {
  await driven.open();
  await driven.waitFor(".login form");
  await driven.type(".login input[type=email]", "demo@movra.de");
  await driven.type(".login input[type=password]", "movra-demo");
  await driven.click(".login button[type=submit]");
  const count = "return document.querySelectorAll('.archive-item').length;";
  await until(async () => (await driven.session.execute(count)) === SIZE, `${SIZE} entries in the list`, 60000);
  for (let i = 0; i < keystrokes; i++) {
    const letter = LETTERS[i % LETTERS.length];
    const typed = await driven.session.executeAsync(KEYSTROKE, [letter]);
    const deleted = await driven.session.executeAsync(KEYSTROKE, [""]);
    if (typed.error || deleted.error) throw new Error(typed.error ?? deleted.error);
    if (deleted.items !== SIZE) throw new Error(`the cleared search shows ${deleted.items} entries`);
    narrowing.push(typed);
    widening.push(deleted);
    console.error(
      `"${letter}": ${SIZE} -> ${typed.items} entries in ${typed.laidOut.toFixed(1)} ms, ` +
        `back to ${SIZE} in ${deleted.laidOut.toFixed(1)} ms`,
    );
  }
} finally {
  await driven.close();
  await service.stop();
}

const describe = (name, runs) => {
  const rendered = runs.map((run) => run.rendered);
  const laidOut = runs.map((run) => run.laidOut);
  console.log(
    `${name}: median ${median(rendered).toFixed(1)} ms to the updated list, ` +
      `${median(laidOut).toFixed(1)} ms with its layout (p90 ${quantile(laidOut, 0.9).toFixed(1)} ms), ${runs.length} keystrokes`,
  );
};
describe(`typing one letter (${SIZE} entries -> fewer)`, narrowing);
describe(`deleting it again (back to ${SIZE})`, widening);
const worst = Math.max(median(narrowing.map((r) => r.laidOut)), median(widening.map((r) => r.laidOut)));
console.log(`slower median: ${(worst / 16.7).toFixed(1)} frames of 16.7 ms (goal: under one frame)`);
