import type { User } from "../api/records";
import { downloadHistoryStore, type HistoryEntry } from "../stores/downloadHistory";
import { isRecord } from "../stores/persistence";
import { preferencesStore } from "../stores/preferences";
import { sessionStore } from "../stores/session";
import type { LegacyData } from "../shell/commands";

// The previous version stored its state as JSON texts; one that no longer parses is treated as
// never written, since nothing the user could do would repair it.
function parsed(text: string | null): unknown {
  if (!text) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function importSession(legacy: LegacyData): void {
  if (!legacy.token) return;
  const user = parsed(legacy.user);
  const knownUser = isRecord(user) && typeof user.email === "string" ? (user as unknown as User) : null;
  sessionStore.getState().setToken(legacy.token, knownUser);
}

export function importPreferences(legacy: LegacyData): void {
  const stored = parsed(legacy.preferences);
  if (!isRecord(stored)) return;
  const store = preferencesStore.getState();
  const { downloadFolder: folder, parallelDownloads: parallel, preferredQuality: quality } = stored;
  const { deleteAfterCompletion: deleteAfter, enableAutomaticDownloads: automatic } = stored;
  if (typeof folder === "string" && folder !== "") store.setDownloadFolder(folder);
  if (typeof parallel === "number") store.setParallelDownloads(parallel);
  if (typeof deleteAfter === "boolean") store.setDeleteAfterCompletion(deleteAfter);
  if (typeof automatic === "boolean") store.setEnableAutomaticDownloads(automatic);
  if (typeof quality === "string") store.setPreferredQuality(quality);
}

export function importHistory(legacy: LegacyData): void {
  const history = parsed(legacy.downloadHistory);
  if (!Array.isArray(history)) return;
  const entries = history.flatMap((entry: unknown): HistoryEntry[] =>
    isRecord(entry) && typeof entry.id === "number" && typeof entry.date === "string"
      ? [{ id: entry.id, date: entry.date }]
      : [],
  );
  // A history with nothing usable in it must not wipe the one this version already keeps.
  if (entries.length > 0) downloadHistoryStore.setState({ entries });
}
