// The Windows program's start when its web view is slow or fails to come up, with the faults
// switched on through the stand-in: page scripts that complete late, a controller that takes long
// while the user closes the window, controller creations that fail once or for good. (A folder
// still busy from the previous program is a life of its own: lifecycle.test.mjs.)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { until } from "../../e2e/harness.mjs";
import { WindowsHarness } from "./windows-harness.mjs";

const TITLE = "Movra Downloader";
const RUNTIME_MISSING = "benötigt die Microsoft Edge WebView2 Runtime";
const WEBVIEW_UNAVAILABLE_EXIT_CODE = 101;

let harness;

before(async () => {
  harness = await WindowsHarness.start("startup");
});

after(async () => {
  await harness?.stop();
});

function sent(link, op) {
  return link.received.filter((message) => message.op === op);
}

async function exitCode(program, timeoutMs = 60000) {
  const timeout = sleep(timeoutMs, undefined, { ref: false }).then(() => assert.fail("the program did not end"));
  return Promise.race([program.exited, timeout]);
}

// The program's visible top-level windows of that title (its main window, its message boxes).
function windowsTitled(title) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`])
      .toString()
      .trim()
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

function press(window, key) {
  try {
    execFileSync("xdotool", ["windowfocus", "--sync", window]);
    execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  } catch {
    // the window went meanwhile
  }
}

test("the start page loads only once every page script is in force", async () => {
  const program = await harness.startProgram({ env: { MOVRA_STANDIN_FAULTS: "lateAddScript" } });
  const { link } = program;
  await program.waitFor(".login form", 30000);
  const order = link.received.map((message) => message.op);
  const navigate = order.indexOf("navigate");
  assert.ok(navigate > 0 && order.lastIndexOf("addScript") < navigate, order.join(" "));
  for (const script of sent(link, "addScript"))
    assert.ok(link.sent.findIndex((answer) => answer.re === script.id) >= 0, "every script was added");
  assert.equal(sent(link, "navigate").length, 1);
  assert.equal(sent(link, "reload").length, 0, "the first document already had what it needs");
  assert.ok(await program.execute("return !!window.__MOVRA_IPC__;"), "the page has its bridge");
  assert.ok(link.sent.some((message) => message.ev === "webMessage"), "the page's start-up call arrived");
});

test("a window closed while its web view is still being made ends the program quietly", async () => {
  const program = await harness.startProgram({ attach: false, env: { MOVRA_STANDIN_FAULTS: "slowControllerCreation" } });
  const link = await program.standin.link();
  const creation = await until(() => sent(link, "createController")[0], "the controller's creation");
  const [window] = await until(() => windowsTitled(TITLE).length && windowsTitled(TITLE), "the main window");
  // The stand-in holds the creation for a few seconds once the driver has answered.
  await until(() => link.sent.some((answer) => answer.re === creation.id), "the driver's answer", 60000);
  press(window, "alt+F4");
  assert.equal(await exitCode(program), 0);
  // The creation's end, aborted, comes through the main loop, which the program has left by then.
  assert.deepEqual(sent(link, "addScript"), [], "no web view was set up for the closed window");
  assert.ok(!readFileSync(program.log, "utf8").includes(RUNTIME_MISSING), "nothing reported as missing");
});

test("the program tries again after a controller creation that fails once", async () => {
  const program = await harness.startProgram({ refuseControllers: 1 });
  await program.waitFor(".login form", 30000);
  assert.equal(sent(program.link, "createController").length, 2);
  assert.ok(program.running(), "the program goes on");
});

// A runtime that is installed but does not come up is tried for about 15 s, at growing intervals,
// before the user is told; the box says that the runtime would not start, not that it is missing.
test("controller creations that keep failing are reported as a runtime that would not start", async () => {
  const started = Date.now();
  const program = await harness.startProgram({ attach: false, refuseControllers: 1000 });
  const link = await program.standin.link();
  const ended = program.exited.then(() => true);
  // The message box bears the program's title, as the main window does; Return closes the box.
  await until(async () => {
    for (const window of windowsTitled(TITLE)) press(window, "Return");
    return Promise.race([ended, sleep(500).then(() => false)]);
  }, "the program to end", 90000);
  assert.equal(await exitCode(program), WEBVIEW_UNAVAILABLE_EXIT_CODE);
  assert.ok(Date.now() - started >= 15000, "tried for 15 s first");
  const tries = sent(link, "createController").length;
  assert.ok(tries >= 5 && tries <= 12, `${tries} tries at growing intervals`);
  const log = readFileSync(program.log, "utf8");
  assert.ok(log.includes(RUNTIME_MISSING), "the runtime's message on standard error");
  assert.ok(log.includes("Sie ist installiert, konnte aber nicht gestartet werden."), "it would not start");
});

// Without its filter the web view would send the page's requests to the network; the program
// gives that web view up instead, and reports when every try fails so.
test("a web view whose resource filter cannot be registered never loads the page", async () => {
  const program = await harness.startProgram({ attach: false, env: { MOVRA_STANDIN_FAULTS: "failFilterRegistration" } });
  const link = await program.standin.link();
  const ended = program.exited.then(() => true);
  await until(async () => {
    for (const window of windowsTitled(TITLE)) press(window, "Return");
    return Promise.race([ended, sleep(500).then(() => false)]);
  }, "the program to end", 120000);
  assert.equal(await exitCode(program), WEBVIEW_UNAVAILABLE_EXIT_CODE);
  assert.ok(sent(link, "createController").length >= 1);
  assert.deepEqual(sent(link, "navigate"), [], "no page was loaded without the filter");
  assert.equal(sent(link, "close").length, sent(link, "createController").length, "each web view was closed");
});

test("no request of the app's origin went to the network", () => {
  assert.deepEqual(harness.appRequestsLeftToNetwork(), []);
});
