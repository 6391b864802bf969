import type { Broadcast, RecordingFile } from "../api/records";
import { cancelDownload, pauseDownload, startDownload } from "../shell/commands";
import { newDownloadItem, type DownloadItem } from "../stores/downloadItem";
import { downloadsStore } from "../stores/downloads";
import { preferencesStore } from "../stores/preferences";
import { isSignedIn, sessionGeneration } from "../stores/session";
import { releaseFolder } from "./folderHold";
import { liveRun } from "./queueRun";

const downloads = () => downloadsStore.getState();

// Ids whose pause_download has not been answered yet: their transfer is known to be stopping.
const pausesInFlight = new Set<number>();

export function isPauseInFlight(id: number): boolean {
  return pausesInFlight.has(id);
}

export function hasFreeSlot(): boolean {
  return downloads().runningDownloads().length < preferencesStore.getState().parallelDownloads;
}

// Acts on the listed item rather than the caller's copy, which a view may have drawn before the
// item was started or removed. Only the user resumes a failed item: the resume clears its reason,
// so without a free slot it waits like any paused item.
export async function startItem(item: DownloadItem): Promise<void> {
  const listed = downloads().findDownload(item.id);
  if (!listed || listed.status === "running") return;
  if (listed.error !== undefined) {
    downloads().update(listed.id, { error: undefined });
    releaseFolder(listed.path);
  }
  if (!hasFreeSlot()) return;
  // The old transfer's paused event can overtake the answer to its pause, so the item may be
  // started again while that answer is still due; this start is the newer wish and the answer
  // must not set the item back to paused.
  pausesInFlight.delete(listed.id);
  // Running before the command goes out, so that the next slot check already counts it.
  downloads().update(listed.id, { status: "running" });
  await sendStart(listed);
}

export async function sendStart(item: DownloadItem): Promise<void> {
  const generation = sessionGeneration();
  try {
    await startDownload(item.id, item.url, item.path);
  } catch (error) {
    if (generation === sessionGeneration()) dropUnstartable(item, error);
  }
}

// The back end refuses a start only for arguments it can never accept: trying again would be
// refused again and hold the slot for good, so the item leaves the list. Its part file stays, so
// adding the recording again still resumes the bytes already on disk.
function dropUnstartable(item: DownloadItem, error: unknown): void {
  console.error("Download error", { id: item.id, message: String(error) });
  if (!downloads().findDownload(item.id)) return;
  downloads().remove(item.id);
  schedule();
}

// A failed item is left for the user: starting it again at once would mostly fail again.
export function schedule(): void {
  if (!liveRun()) return;
  for (const item of downloads().waitingDownloads()) {
    if (!hasFreeSlot()) return;
    if (item.error === undefined) void startItem(item);
  }
}

export async function pauseItem(item: DownloadItem): Promise<void> {
  pausesInFlight.add(item.id);
  try {
    await pauseDownload(item.id);
  } catch {
    pausesInFlight.delete(item.id);
    return;
  }
  const restartedMeanwhile = !pausesInFlight.delete(item.id);
  if (!restartedMeanwhile && downloads().findDownload(item.id)) {
    downloads().update(item.id, { status: "paused", speed: 0, timeLeft: 0 });
  }
}

export async function cancelItem(item: DownloadItem): Promise<void> {
  downloads().remove(item.id);
  try {
    await cancelDownload(item.id, item.path);
  } catch {
    return;
  }
  schedule();
}

// One item the back end refuses to cancel must not keep the others listed and their part files
// on disk.
export async function cancelAll(): Promise<void> {
  for (const item of [...downloads().items]) {
    downloads().remove(item.id);
    try {
      await cancelDownload(item.id, item.path);
    } catch (error) {
      console.warn("Cancel failed", { id: item.id, message: String(error) });
    }
  }
}

export async function addDownload(
  broadcast: Broadcast,
  file: RecordingFile,
  downloadFolder: string,
): Promise<DownloadItem | undefined> {
  const generation = sessionGeneration();
  const item = await newDownloadItem(broadcast, file, downloadFolder);
  // Decided only now: the path join gave a second click, or a sign-out, time to happen.
  if (generation !== sessionGeneration() || !isSignedIn()) return undefined;
  if (downloads().findDownload(item.id)) return undefined;
  downloads().add(item);
  void startItem(item);
  return item;
}
