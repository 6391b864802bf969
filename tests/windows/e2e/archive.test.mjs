// The Windows program under wine against the service simulator: signing in through the login
// form, the archive with its quick search, and an entry's details.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { entryText, serviceArchive, signIn, until } from "../../e2e/harness.mjs";
import { PROCESS_TRACES, WindowsHarness } from "./windows-harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const SCHEDULED = ".archive-list > ul > li:nth-child(2) > ul > li";

let harness;

before(async () => {
  harness = await WindowsHarness.start("archive");
});

after(async () => {
  await harness?.stop();
});

test("signs in, lists and searches the archive, and shows an entry's details", async () => {
  const { recorded, scheduled } = await serviceArchive(harness.service);
  const program = await harness.startProgram();
  await program.waitFor(".login form");
  await program.keep("login");

  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  assert.deepEqual(await program.texts(".archive-list > ul > li > h3"), ["Aufgenommen", "Programmiert"]);
  assert.deepEqual(await program.texts(`${RECORDED} > span`), recorded.map(entryText));
  assert.deepEqual(await program.texts(`${SCHEDULED} > span`), scheduled.map(entryText));
  await program.keep("archive");

  // The service saw the Windows program's own client.
  const signInRequest = (await harness.service.requests()).find(
    (request) => request.path === "/app_api/v1/auth_token.json",
  );
  assert.equal(signInRequest.status, 200);
  assert.match(signInRequest.headers["user-agent"], /^MOVRADownloader\/2\.0\.0 \(Win/);

  const query = "brandt";
  const matches = (entry) =>
    [entry.title, entry.subtitle, entry.description].some((text) => text?.toLowerCase().includes(query));
  const expected = [...recorded.filter(matches), ...scheduled.filter(matches)].map(entryText);
  assert.ok(expected.length > 0 && expected.length < recorded.length, "the query narrows the list");
  await program.type(".archive-list-search input", " Brandt ");
  await until(
    async () => JSON.stringify(await program.texts(".archive-item > span")) === JSON.stringify(expected),
    "the filtered list",
  );
  await program.keep("archive-search");
  // Emptied as a user does it: select all, then delete.
  await program.type(".archive-list-search input", "\uE009a\uE000\uE003");
  await until(async () => (await program.texts(`${RECORDED} > span`)).length === recorded.length, "the whole list");

  const chosen = recorded[2];
  await program.click(`${RECORDED}:nth-child(3) > span`);
  await until(
    async () => (await program.texts(".details-header-text h2"))[0] === entryText(chosen),
    "the details of the chosen item",
  );
  assert.deepEqual(await program.texts(".details-header-actions button"), [
    "Wiedergabe starten",
    "Alle Details anzeigen",
  ]);
  // The channel's logo comes from the service.
  await until(
    () => program.execute("return [...document.images].some((image) => image.naturalWidth > 0);"),
    "the channel's logo",
  );
  await program.keep("details");
});

const QUALITY_RANKS = ["ad", "nq", "hq", "hd"];

// The player launcher takes the first player installed, Windows Media Player here (wine's own),
// and gives it the recording's address as its one argument.
test("playback starts the installed player with the recording's address", async () => {
  const { recorded } = await serviceArchive(harness.service);
  const program = await harness.startProgram({ env: { WINEDEBUG: PROCESS_TRACES } });
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  const chosen = recorded[1];
  await program.click(`${RECORDED}:nth-child(2) > span`);
  await until(
    async () => (await program.texts(".details-header-text h2"))[0] === entryText(chosen),
    "the details of the chosen item",
  );

  // The preferred quality is "hd" until the settings change it: the best file there is.
  const rank = (file) => QUALITY_RANKS.indexOf(file.quality);
  const best = [...chosen.files].sort((a, b) => rank(b) - rank(a))[0];
  const before = program.startedCommandLines().length;
  await program.click(".details-header-actions button:first-child");
  const started = await until(
    () => program.startedCommandLines().slice(before).find((line) => /wmplayer\.exe/i.test(line)),
    "the player to start",
    30000,
  );
  assert.match(started, /^"C:\\Program Files[^"]*\\Windows Media Player\\wmplayer\.exe" /);
  assert.equal(started.slice(started.indexOf('" ') + 2), best.file, "the address is the one argument");
});
