// The whole program over https, as every user reaches the service, on Linux and under wine: a
// build for an https origin on localhost, whose service is the simulator behind a TLS front with a
// certificate from the build's test root (see ServiceSimulator). The program signs in, loads the
// archive and downloads a recording, byte-exact.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { entryText, serviceArchive, signIn, until } from "./harness.mjs";

const RECORDED = ".archive-list > ul > li:first-child > ul > li";

function sha256(bytes) {
  return createHash("sha256").update(bytes).digest("hex");
}

// `harness` is the Linux or the Windows one: both start programs and the simulator alike.
export async function signInAndDownloadOverHttps(harness) {
  const service = harness.service;
  assert.equal(new URL(service.origin).protocol, "https:", "the program was built for an https origin");
  const { recorded } = await serviceArchive(service);
  const entry = recorded.find((candidate) => candidate.title === "Tagesbild");
  const file = entry.files.find((candidate) => candidate.quality === "ad");
  assert.ok(file.file.startsWith(`${service.origin}/`), "the recording's address names the TLS front");
  const bytes = Buffer.from(await (await fetch(file.file)).arrayBuffer());
  const path = new URL(file.file).pathname;
  const name = decodeURIComponent(path.split("/").at(-1));
  const program = await harness.startProgram();
  await service.clearRequests();

  assert.equal((await signIn(program, service)).through, "form");
  await program.waitFor(".archive-item", 30000);
  assert.deepEqual(await program.texts(`${RECORDED} > span`), recorded.map(entryText));

  const item = `${RECORDED}:nth-child(${recorded.indexOf(entry) + 1})`;
  const buttons = await program.texts(`${item} .archive-item-buttons li`);
  await program.click(`${item} .archive-item-buttons li:nth-child(${buttons.indexOf("AD") + 1})`);
  await until(
    async () => (await program.texts(`${item} small b`))[0] === "Heruntergeladen",
    "the download to complete",
    60000,
  );
  const downloads = join(program.home, "Downloads");
  assert.equal(sha256(readFileSync(join(downloads, name))), sha256(bytes), "the file holds the service's bytes");
  assert.ok(!existsSync(join(downloads, `${name}.part`)));
  assert.deepEqual(readdirSync(downloads), [name]);
  await program.keep("downloaded-over-https");

  // What the simulator answered reached it through the front, which speaks nothing but TLS.
  const log = await service.requests();
  const statuses = (wanted) => log.filter((request) => request.path === wanted).map((request) => request.status);
  for (const wanted of ["/app_api/v1/auth_token.json", "/app_api/v1/archived_broadcasts.json"]) {
    const answered = statuses(wanted);
    assert.ok(answered.length > 0 && answered.every((status) => status === 200), `${wanted}: ${answered}`);
  }
  assert.deepEqual(statuses(path), [200], "one request fetched the whole file");
  const through = service.front.requests();
  for (const wanted of ["/app_api/v1/auth_token.json", "/app_api/v1/archived_broadcasts.json", path])
    assert.ok(through.some((line) => line.includes(` ${wanted}`)), `${wanted} came through the TLS front`);
}
