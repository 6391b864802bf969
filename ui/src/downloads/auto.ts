import type { Broadcast } from "../api/records";
import { isReadyForAutoDownload, pickFile } from "../format/recordingFile";
import { archiveStore } from "../stores/archive";
import { downloadHistoryStore } from "../stores/downloadHistory";
import { downloadsStore } from "../stores/downloads";
import { preferencesStore } from "../stores/preferences";
import { isSignedIn, sessionGeneration } from "../stores/session";
import { addDownload } from "./queue";

export const AUTO_DOWNLOAD_IDS_KEY = "automatic-download-ids";

// Broadcasts queued automatically once; a stop or a failure must not bring them back on the next
// archive change, so they stay here until they leave the archive or the user signs out.
let autoDownloadIds: number[] = storedAutoDownloadIds();
let lastEnabled = false;
let unsubscribers: (() => void)[] = [];

export function startAutoDownloader(): void {
  stopAutoDownloader();
  lastEnabled = preferencesStore.getState().enableAutomaticDownloads;
  unsubscribers = [
    archiveStore.subscribe(() => void runAutoDownloads()),
    preferencesStore.subscribe(() => onPreferencesChanged()),
  ];
}

export function stopAutoDownloader(): void {
  for (const unsubscribe of unsubscribers) unsubscribe();
  unsubscribers = [];
}

export function clearAutoDownloadIds(): void {
  autoDownloadIds = [];
  saveAutoDownloadIds();
}

export function onPreferencesChanged(): void {
  const enabled = preferencesStore.getState().enableAutomaticDownloads;
  if (enabled) void runAutoDownloads();
  else if (lastEnabled) removeQueuedItems();
  lastEnabled = enabled;
}

export async function runAutoDownloads(): Promise<void> {
  const { enableAutomaticDownloads, downloadFolder, preferredQuality } = preferencesStore.getState();
  if (!enableAutomaticDownloads || !isSignedIn()) return;
  const generation = sessionGeneration();
  for (const broadcast of autoDownloadCandidates()) {
    const file = pickFile(broadcast, preferredQuality);
    if (!file) continue;
    // A candidate whose item cannot be formed is tried again at the next run; it must not keep
    // the ones after it from being queued.
    const added = await addDownload(broadcast, file, downloadFolder).catch((error: unknown) => {
      console.warn("Automatic download skipped", { id: broadcast.id, message: String(error) });
      return undefined;
    });
    // After a sign-out the ids have been cleared; writing this run's back would outlive the session.
    if (generation !== sessionGeneration()) return;
    if (added) autoDownloadIds.push(broadcast.id);
  }
  saveAutoDownloadIds();
}

export function saveAutoDownloadIds(): void {
  const listed = archiveStore.getState().items;
  // An empty archive is usually one still loading, which says nothing about what has left it.
  if (listed.length > 0) {
    const listedIds = new Set(listed.map((broadcast) => broadcast.id));
    autoDownloadIds = autoDownloadIds.filter((id) => listedIds.has(id));
  }
  try {
    window.localStorage.setItem(AUTO_DOWNLOAD_IDS_KEY, JSON.stringify(autoDownloadIds));
  } catch (error) {
    console.warn(`Gespeicherter Zustand "${AUTO_DOWNLOAD_IDS_KEY}" konnte nicht geschrieben werden:`, error);
  }
}

function autoDownloadCandidates(): Broadcast[] {
  const { findHistoryEntry } = downloadHistoryStore.getState();
  const { findDownload } = downloadsStore.getState();
  return archiveStore
    .getState()
    .items.filter(
      (broadcast) =>
        isReadyForAutoDownload(broadcast) &&
        !autoDownloadIds.includes(broadcast.id) &&
        !findHistoryEntry(broadcast.id) &&
        !findDownload(broadcast.id),
    );
}

// Whoever queued them: a queued item has no transfer yet, so nothing needs to be stopped.
function removeQueuedItems(): void {
  const downloads = downloadsStore.getState();
  for (const item of downloads.queuedDownloads()) downloads.remove(item.id);
}

function storedAutoDownloadIds(): number[] {
  let stored: unknown;
  try {
    stored = JSON.parse(window.localStorage.getItem(AUTO_DOWNLOAD_IDS_KEY) ?? "[]");
  } catch (error) {
    console.warn(`Gespeicherter Zustand "${AUTO_DOWNLOAD_IDS_KEY}" ist unlesbar:`, error);
    return [];
  }
  // Only the page writes this key, so anything but a list of ids is damage, not data to keep.
  if (!Array.isArray(stored)) return [];
  return stored.filter((id): id is number => Number.isSafeInteger(id) && (id as number) >= 0);
}
