// What automatic downloads must queue from the service's archive: every recording that is ready
// (a file for each announced quality) and has a file at or below the preferred quality, with the
// best such file. Shared by the Linux and the Windows suites.
import { until } from "./harness.mjs";

const QUALITY_RANKS = ["ad", "nq", "hq", "hd"];

export function qualityRank(quality) {
  return QUALITY_RANKS.indexOf(quality);
}

export function automaticDownloads(archive, preferred) {
  const limit = qualityRank(preferred);
  return archive
    .filter((entry) => entry.recorded && entry.qualities.length === entry.files.length)
    .map((entry) => ({
      entry,
      file: [...entry.files]
        .sort((a, b) => qualityRank(b.quality) - qualityRank(a.quality))
        .find((file) => qualityRank(file.quality) <= limit),
    }))
    .filter(({ file }) => file);
}

// The page's own record of what it queued automatically, and its download list, from local
// storage; `execute` runs a script in the page.
async function automaticState(execute) {
  return execute(`return {
    ids: JSON.parse(localStorage.getItem("automatic-download-ids") ?? "null"),
    items: JSON.parse(localStorage.getItem("downloads") ?? "null")?.state?.items ?? [] };`);
}

// Checks the stored download list against the plan: one item per planned recording, in the order
// the automatic list recorded, each with the planned file and quality. The list is stored with a
// running item as paused (it comes back so after a restart), so only the waiting ones are told
// apart here: all but the first.
function assertQueuedAsPlanned(assert, state, planned) {
  assert.deepEqual(
    state.items.map((item) => item.id),
    state.ids,
    "the list holds what was queued, in that order",
  );
  assert.deepEqual([...state.ids].sort(), planned.map(({ entry }) => entry.id).sort());
  for (const { entry, file } of planned) {
    const item = state.items.find((candidate) => candidate.id === entry.id);
    assert.equal(item.quality, file.quality, entry.title);
    assert.equal(new URL(item.url).pathname, new URL(file.file).pathname, entry.title);
  }
  assert.deepEqual(
    state.items.slice(1).map((item) => item.status),
    state.items.slice(1).map(() => "queued"),
  );
}

// Waits until the page has queued as many automatic downloads as planned, checks them against the
// plan and answers the stored state; a time-out names what was planned and what was seen.
export async function queuedAutomatically(assert, program, planned) {
  let seen;
  const state = await until(async () => {
    seen = await automaticState((script) => program.execute(script));
    return seen.ids?.length === planned.length && seen;
  }, "the automatic downloads", 30000).catch((error) => {
    const expected = planned.map(({ entry, file }) => `${entry.id} ${file.quality}`);
    assert.fail(`${error.message}: planned ${JSON.stringify(expected)}, seen ${JSON.stringify(seen)}`);
  });
  assertQueuedAsPlanned(assert, state, planned);
  return state;
}
