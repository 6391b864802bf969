// How the Windows program sets up and guards its web view, seen from the stand-in's side: a
// native program's settings, and a page that cannot leave the app's origin or open windows.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { until } from "../../e2e/harness.mjs";
import { WindowsHarness } from "./windows-harness.mjs";

const APP = "http://movra.localhost";

let harness;
let program;

before(async () => {
  harness = await WindowsHarness.start("web-view");
  program = await harness.startProgram();
});

after(async () => {
  await harness?.stop();
});

function decisions(link, op) {
  return link.received.filter((message) => message.op === op);
}

// The program's answer to the driver's first question of kind `ev` that matches.
function answerTo(link, ev, predicate) {
  const asked = link.asked.find((event) => event.ev === ev && predicate(event));
  return asked && link.received.find((message) => message.re === asked.id);
}

test("the web view is set up as a native program's window", async () => {
  const { link } = program;
  const settings = {
    "settings.AreDevToolsEnabled": false,
    "settings.IsStatusBarEnabled": false,
    "settings.IsZoomControlEnabled": false,
    "settings.AreHostObjectsAllowed": false,
    "settings.AreBrowserAcceleratorKeysEnabled": false,
  };
  for (const [key, value] of Object.entries(settings)) assert.equal(link.records.get(key), value, key);
  // The runtime's own agent names Windows already; writing it back could clear its client hints.
  assert.equal(link.records.get("settings.UserAgent"), undefined);
  assert.match(await program.execute("return navigator.userAgent;"), /Windows/);
  for (const handler of ["WebMessageReceived", "WebResourceRequested", "NavigationStarting", "NewWindowRequested"])
    assert.ok(link.records.get(`handler.${handler}`) >= 1, `a ${handler} handler`);
  assert.match(link.records.get("environment.userDataFolder"), /\\de\.movra\.downloader/);
});

test("the page keeps to the app's origin in every frame and opens no windows", async () => {
  const { link } = program;
  await program.execute("location.href = 'http://127.0.0.1:9/elsewhere';");
  await until(() => answerTo(link, "navigationStarting", (event) => event.uri === "http://127.0.0.1:9/elsewhere"),
    "the answer to the navigation");
  assert.equal(
    answerTo(link, "navigationStarting", (event) => event.uri === "http://127.0.0.1:9/elsewhere").cancel,
    true,
  );

  await program.execute(`const frame = document.createElement("iframe");
    frame.src = "http://127.0.0.1:9/framed";
    document.body.append(frame);`);
  await until(() => answerTo(link, "navigationStarting", (event) => event.uri === "http://127.0.0.1:9/framed"),
    "the answer to the frame's navigation");
  const framed = link.asked.find((event) => event.uri === "http://127.0.0.1:9/framed");
  assert.equal(framed.topFrame, false);
  assert.equal(answerTo(link, "navigationStarting", (event) => event === framed).cancel, true);

  await program.execute(`window.open("${APP}/index.html");`);
  await until(() => answerTo(link, "newWindow", () => true), "the answer to the new window");
  assert.equal(answerTo(link, "newWindow", () => true).handled, true);
  await until(async () => (await program.session.send("GET", "/window/handles")).length === 1, "one window");

  assert.equal(await program.execute("return location.href;"), `${APP}/index.html`);
  assert.ok(await program.execute("return !!window.__MOVRA_IPC__;"), "the page still has its bridge");
  assert.equal(decisions(link, "navigationDecision").filter((answer) => !answer.cancel).length, 1,
    "only the app's own page was let through");
});

// Only what the permission set grants reaches a plugin: commands that would end the program,
// close or move its window are refused, and the program goes on.
test("calls outside the permission set are refused and change nothing", async () => {
  const refused = [
    ["plugin:process|exit", { code: 3 }],
    ["plugin:window|close", {}],
    ["plugin:window|set_title", { value: "Fremd" }],
    ["plugin:window|set_size", { value: { Logical: { width: 200, height: 200 } } }],
  ];
  for (const [cmd, args] of refused)
    assert.deepEqual(await program.invoke(cmd, args), { error: `${cmd} not allowed by the access control list` }, cmd);
  assert.ok(program.running(), "the program still runs");
  assert.equal((await program.invoke("plugin:window|title")).ok, "Movra Downloader", "the window kept its title");
});

// The page chooses the Windows font stack from the web view's agent.
test("headings use the Windows font stack", async () => {
  await program.waitFor(".login form h1", 30000);
  const seen = await program.execute(`return {
    root: document.documentElement.className,
    heading: getComputedStyle(document.querySelector(".login form h1")).fontFamily };`);
  assert.match(seen.root, /(^| )platform-windows( |$)/);
  assert.match(seen.heading, /^Corbel, Calibri, "Segoe UI",/);
});

// Should a runtime ever leave Windows out of its agent, the page is still told that it runs there.
test("a runtime agent without Windows is written once, with Windows added", async () => {
  const agent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0";
  const other = await harness.startProgram({ userAgent: agent });
  assert.equal(other.link.records.get("settings.UserAgent"), `${agent} Windows`);
  const writes = other.link.received.filter((message) => message.op === "record" && message.key === "settings.UserAgent");
  assert.equal(writes.length, 1);
  assert.equal(await other.execute("return navigator.userAgent;"), `${agent} Windows`);
  assert.ok(await other.present("html.platform-windows"), "the page takes its Windows branch");
});
