import { initUserAgent } from "../api/userAgent";
import { ensureDownloadFolder } from "../stores/downloadFolder";
import { runLegacyMigration } from "./legacyMigration";
import { updateAtStart } from "./updateAtStart";

let started: Promise<void> | undefined;

// Runs once per page, however often the root is mounted. The migration goes first so that a
// download folder taken over from the previous version wins over the platform's default one.
// The update check runs beside it and is not waited for.
export function initialiseOnce(): Promise<void> {
  started ??= initialise();
  return started;
}

async function initialise(): Promise<void> {
  const migration = runLegacyMigration();
  void updateAtStart();
  await migration;
  await Promise.all([ensureDownloadFolder(), initUserAgent()]);
}
