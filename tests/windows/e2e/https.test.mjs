// The Windows program under wine over https through the whole program, with Schannel and the
// built-in root set (see ../../e2e/over-https.mjs).
import { after, before, test } from "node:test";
import { signInAndDownloadOverHttps } from "../../e2e/over-https.mjs";
import { WindowsHarness } from "./windows-harness.mjs";

let harness;

before(async () => {
  harness = await WindowsHarness.start("https");
});

after(async () => {
  await harness?.stop();
});

test("signs in, loads the archive and downloads a recording byte-exact over https", async () => {
  await signInAndDownloadOverHttps(harness);
});
