import { partialSize } from "../shell/commands";
import type { ShellEvent } from "../shell/events";
import { archiveStore } from "../stores/archive";
import { downloadHistoryStore } from "../stores/downloadHistory";
import type { DownloadItem } from "../stores/downloadItem";
import { downloadsStore } from "../stores/downloads";
import { preferencesStore } from "../stores/preferences";
import { failedMovingIntoPlace, failureReason } from "./failureReason";
import { holdFolder } from "./folderHold";
import { notifyCompleted } from "./notification";
import { isPauseInFlight, schedule, sendStart } from "./operations";
import { isLive, liveRun } from "./queueRun";

export interface ProgressPayload {
  id: number;
  loaded: number;
  total: number;
  // The back end writes null for a speed that is not finite.
  speed: number | null;
  eta: number;
}

export interface CompletePayload {
  id: number;
  path: string;
}

export interface PausedPayload {
  id: number;
  loaded: number;
}

export interface ErrorPayload {
  id: number;
  message: string;
}

const downloads = () => downloadsStore.getState();

export function onDownloadProgress({ payload }: ShellEvent<ProgressPayload>): void {
  const { id, loaded, total, speed, eta } = payload;
  if (!downloads().findDownload(id)) return;
  downloads().update(id, { loadedBytes: loaded, totalBytes: total, speed: speed ?? 0, timeLeft: eta });
}

export function onDownloadComplete({ payload }: ShellEvent<CompletePayload>): void {
  completeDownload(payload.id);
}

export function onDownloadPaused({ payload }: ShellEvent<PausedPayload>): void {
  const { id, loaded } = payload;
  const listed = downloads().findDownload(id);
  if (!listed) return;
  if (listed.status === "running" && !isPauseInFlight(id)) {
    // Resumed while its old transfer was still stopping: the back end ignored that start, so the
    // transfer is started now that the old one has ended.
    downloads().update(id, { loadedBytes: loaded, speed: 0, timeLeft: 0 });
    void sendStart(listed);
    return;
  }
  downloads().update(id, { status: "paused", loadedBytes: loaded, speed: 0, timeLeft: 0 });
}

// A failed transfer keeps its part file: the item waits, paused with the reason, until the user
// resumes or stops it, and the queue goes on with the next one.
export function onDownloadError({ payload }: ShellEvent<ErrorPayload>): void {
  console.error("Download error", payload);
  const listed = downloads().findDownload(payload.id);
  if (!listed) return;
  const reason = failureReason(payload.message);
  downloads().update(listed.id, {
    status: "paused",
    loadedBytes: bytesWritten(listed, payload.message),
    speed: 0,
    timeLeft: 0,
    error: reason.text,
  });
  if (reason.folderWide) holdFolder(listed.path, reason.text);
  schedule();
  void showKeptBytes(listed.id, listed.path);
}

// Only the move into place comes after the whole body has been written and flushed, so the file
// was complete then, whatever the last progress report, up to a report interval old, said. Without
// a stated length the total is not the file's, and the last report stays the best count.
function bytesWritten(listed: DownloadItem, message: string): number {
  const wholeFileKnown = listed.totalBytes >= listed.loadedBytes;
  return failedMovingIntoPlace(message) && wholeFileKnown ? listed.totalBytes : listed.loadedBytes;
}

// The last progress report may be up to a report interval old, or missing when the transfer failed
// early; the part file says what a resume will keep. Where it cannot be seen (its folder gone with a
// pulled drive) the count stays, as the file will be back with the drive.
async function showKeptBytes(id: number, path: string): Promise<void> {
  const run = liveRun();
  const size = await partialSize(path).catch(() => 0);
  const listed = downloads().findDownload(id);
  if (size > 0 && run && isLive(run) && listed?.status === "paused" && listed.error !== undefined) {
    downloads().update(id, { loadedBytes: size });
  }
}

export function completeDownload(id: number): void {
  const finished = downloads().findDownload(id);
  downloadHistoryStore.getState().add(id);
  downloads().remove(id);
  if (preferencesStore.getState().deleteAfterCompletion) archiveStore.getState().remove(id);
  schedule();
  if (finished) {
    void notifyCompleted("Download abgeschlossen", `${finished.title} wurde erfolgreich heruntergeladen`);
  }
}
