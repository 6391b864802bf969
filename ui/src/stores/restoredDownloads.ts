import { DOWNLOAD_STATUSES, type DownloadItem } from "./downloadItem";
import { isRecord } from "./persistence";

// A restored item drives native commands (its id and path go to start and cancel), so one that
// could misdirect them is dropped rather than trusted.
export function restoredDownloadItems(stored: unknown): DownloadItem[] {
  if (!Array.isArray(stored)) {
    console.warn("Gespeicherte Downloads verworfen: keine Liste", stored);
    return [];
  }
  return stored.filter((item: unknown): item is DownloadItem => {
    const problem = itemProblem(item);
    if (problem) console.warn(`Gespeicherter Download verworfen (${problem}):`, item);
    return problem === undefined;
  });
}

function itemProblem(item: unknown): string | undefined {
  if (!isRecord(item)) return "kein Objekt";
  if (typeof item.id !== "number" || !Number.isSafeInteger(item.id) || item.id < 0) return "ungültige ID";
  if (typeof item.path !== "string" || item.path === "" || /[\u0000-\u001f]/.test(item.path)) {
    return "ungültiger Pfad";
  }
  if (!DOWNLOAD_STATUSES.includes(item.status as DownloadItem["status"])) return "ungültiger Status";
  return undefined;
}
