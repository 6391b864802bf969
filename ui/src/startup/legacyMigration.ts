import { isSignedIn } from "../stores/session";
import { readLegacyData, type LegacyData } from "../shell/commands";
import { importHistory, importPreferences, importSession } from "./legacyImports";

const MIGRATION_DONE_KEY = "legacy-migration-done";

const IMPORTS: readonly ((legacy: LegacyData) => void)[] = [importSession, importPreferences, importHistory];

// Takes over what the previous version of the program left behind, once. A failure leaves the
// flag unset so that the next start tries again; every import is attempted regardless, because
// an imported token ends the retries, and with them any import that had been skipped.
export async function runLegacyMigration(): Promise<void> {
  try {
    if (localStorage.getItem(MIGRATION_DONE_KEY)) return;
    if (isSignedIn()) {
      markDone();
      return;
    }
    const legacy = await readLegacyData();
    const failures = legacy === null ? [] : IMPORTS.flatMap((importPart) => attempt(importPart, legacy));
    for (const failure of failures) reportFailure(failure);
    if (failures.length === 0) markDone();
  } catch (error) {
    reportFailure(error);
  }
}

function attempt(importPart: (legacy: LegacyData) => void, legacy: LegacyData): unknown[] {
  try {
    importPart(legacy);
    return [];
  } catch (error) {
    return [error];
  }
}

function markDone(): void {
  localStorage.setItem(MIGRATION_DONE_KEY, "true");
}

function reportFailure(error: unknown): void {
  console.error("Migration der Legacy-Daten fehlgeschlagen:", error);
}
