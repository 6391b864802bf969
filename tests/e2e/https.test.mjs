// The Linux program over https through the whole program (see over-https.mjs).
import { test, before, after } from "node:test";
import { Harness } from "./harness.mjs";
import { signInAndDownloadOverHttps } from "./over-https.mjs";

let harness;

before(async () => {
  harness = await Harness.start("https");
});

after(async () => {
  await harness?.stop();
});

test("signs in, loads the archive and downloads a recording byte-exact over https", async () => {
  await signInAndDownloadOverHttps(harness);
});
