// The program against a service that writes its records in odd but valid forms: numbers as numeric
// text, flags as 1 or "false", a picture id that is no number, files without a quality. Every
// entry is listed as the service's rules read it, and the one whose id came as text downloads.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { statSync } from "node:fs";
import { join } from "node:path";
import { Harness, entryText, serviceArchive, signIn, until } from "./harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";
const SCHEDULED = ".archive-list > ul > li:nth-child(2) > ul > li";

let harness;

before(async () => {
  harness = await Harness.start("odd_archive", { serviceOptions: ["--odd-records"] });
});

after(async () => {
  await harness?.stop();
});

// The quality buttons of every recorded row, as the page shows them.
function buttonTexts(program) {
  return program.execute(
    `return Array.from(document.querySelectorAll(arguments[0]), (row) =>
       Array.from(row.querySelectorAll(".archive-item-buttons li"), (button) => button.textContent));`,
    [RECORDED],
  );
}

test("lists every entry of an archive in odd forms and downloads the one whose id came as text", async () => {
  const { recorded, scheduled } = await serviceArchive(harness.service);
  const channels = await harness.service.channels();
  const index = recorded.findIndex((entry) => typeof entry.id === "string");
  assert.ok(index >= 0, "the service sends one id as text");
  const program = await harness.startProgram();
  assert.equal((await signIn(program, harness.service)).through, "form");
  await program.waitFor(".archive-item");

  assert.deepEqual(await program.texts(`${RECORDED} > span`), recorded.map(entryText));
  assert.deepEqual(await program.texts(`${SCHEDULED} > span`), scheduled.map(entryText));
  const channelName = (entry) => channels.find((channel) => Number(channel.id) === Number(entry.channel_id)).name;
  const infos = await program.texts(`${RECORDED} small`);
  recorded.forEach((entry, row) => assert.ok(infos[row].startsWith(`${channelName(entry)} • `), infos[row]));
  const qualities = (entry) =>
    entry.files.filter((file) => typeof file.quality === "string").map((file) => file.quality.toUpperCase());
  assert.deepEqual(await buttonTexts(program), recorded.map(qualities));
  await program.keep("odd-archive");

  const entry = recorded[index];
  const item = `${RECORDED}:nth-child(${index + 1})`;
  await program.click(`${item} > span`);
  await until(
    async () => (await program.texts(".details-header-text h2"))[0] === entryText(entry),
    "the details of the entry whose id came as text",
  );

  const file = entry.files.find((candidate) => candidate.quality === "ad");
  const position = (await program.texts(`${item} .archive-item-buttons li`)).indexOf("AD") + 1;
  await program.click(`${item} .archive-item-buttons li:nth-child(${position})`);
  await until(async () => (await program.texts(`${item} small b`))[0] === "Heruntergeladen", "the completion", 60000);
  const name = decodeURIComponent(new URL(file.file).pathname.split("/").at(-1));
  const expectedSize = (await (await fetch(file.file)).arrayBuffer()).byteLength;
  assert.equal(statSync(join(program.home, "Downloads", name)).size, expectedSize);
  await program.keep("odd-archive-downloaded");
  await program.close();
});
