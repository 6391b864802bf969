// Settings and sign-out in the Windows program under wine: the download folder comes from the
// system's folder picker, answered as a user who types the path; signing out asks first in a
// native dialog.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { answerDialog, signIn, until } from "../../e2e/harness.mjs";
import { PROCESS_TRACES, WindowsHarness } from "./windows-harness.mjs";

const SELECT_ALL = "\uE009a\uE000";

let harness;

before(async () => {
  harness = await WindowsHarness.start("settings");
});

after(async () => {
  await harness?.stop();
});

function stored(program, key) {
  return program.execute("return JSON.parse(localStorage.getItem(arguments[0]))?.state;", [key]);
}

function dialogShown(title) {
  return spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).status === 0;
}

// Answers the native dialog and waits until it has gone.
async function answer(title, key) {
  await answerDialog(title, key);
  await until(() => !dialogShown(title), `the dialog "${title}" to close`);
}

// Types into the focused field of the dialog whose title is `title`, once it is on the screen.
async function typeInto(title, text) {
  const window = await until(() => {
    const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" });
    return found.stdout.trim().split("\n")[0];
  }, `the dialog "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", window]);
  execFileSync("xdotool", ["type", "--delay", "20", text]);
}

test("settings take the folder from the system's picker; signing out asks first", async () => {
  const program = await harness.startProgram();
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);

  await program.click(".sidebar li:nth-child(3)");
  await until(
    async () => (await program.texts(".settings small"))[0]?.endsWith("2.0.0"),
    "the version line",
  );
  const downloads = await program.execute("return document.querySelector('.settings input[type=text]').value;");
  assert.match(downloads, /^C:[\\/]users[\\/][^\\/]+[\\/]Downloads$/);

  mkdirSync(join(program.home, "Filme"));
  const folder = `${downloads.replace(/[\\/]Downloads$/, "").replaceAll("/", "\\")}\\Filme`;
  // The picker is modal: the click returns only once it has been answered.
  const clicked = program.click(".settings input[type=text]");
  await typeInto("Download-Ordner wählen", folder);
  await answer("Download-Ordner wählen", "Return");
  await clicked;
  await until(
    async () => (await program.execute("return document.querySelector('.settings input[type=text]').value;")) === folder,
    "the chosen folder in the settings",
  );
  await until(async () => (await stored(program, "preferences"))?.downloadFolder === folder, "the stored folder");

  await program.type(".settings input[type=number]", `${SELECT_ALL}3`);
  await program.click(".settings option[value=ad]");
  await until(async () => {
    const preferences = await stored(program, "preferences");
    return preferences?.parallelDownloads === 3 && preferences?.preferredQuality === "ad";
  }, "the stored limit and quality");
  await program.keep("settings");

  // wine's task dialog leaves Escape unanswered when no button has the system's cancel id, so
  // the user moves on to the second button.
  await program.click(".sidebar li.logout");
  await answerDialog("Abmelden", "Tab");
  await answer("Abmelden", "Return");
  assert.ok(await program.present(".sidebar"), "a cancelled confirmation keeps the user signed in");
  await program.click(".sidebar li.logout");
  await answer("Abmelden", "Return");
  await program.waitFor(".login form");
  assert.equal((await stored(program, "session")).token, null);
  assert.equal((await stored(program, "preferences")).downloadFolder, folder, "the settings stay");
});

// The sidebar's folder entry hands the download folder to the system's file manager, which opens
// its parent with the folder selected; wine's file manager takes the parent only.
test("the sidebar's folder entry opens the download folder in the file manager", async () => {
  const program = await harness.startProgram({ env: { WINEDEBUG: PROCESS_TRACES } });
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  const folder = await until(async () => (await stored(program, "preferences"))?.downloadFolder, "the download folder");
  assert.match(folder, /^C:[\\/]users[\\/][^\\/]+[\\/]Downloads$/);
  const entry = ".sidebar li:nth-child(2)";
  assert.equal(await program.execute(`return document.querySelector("${entry} a").title;`), "Downloads-Ordner öffnen");

  const before = program.startedCommandLines().length;
  await program.click(entry);
  const parent = folder.replace(/[\\/]Downloads$/, "").replaceAll("/", "\\");
  const opened = await until(
    () => program.startedCommandLines().slice(before).find((line) => /\\explorer\.exe"? /i.test(line)),
    "the file manager to start",
    30000,
  );
  assert.ok(opened.endsWith(` "${parent}"`) || opened.endsWith(` ${parent}`), opened);
});
