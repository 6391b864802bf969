import { clearAutoDownloadIds, startAutoDownloader, stopAutoDownloader } from "../../downloads/auto";
import { cancelAll, startQueue, stopQueue } from "../../downloads/queue";
import { archiveStore } from "../../stores/archive";
import { channelsStore } from "../../stores/channels";
import { downloadHistoryStore } from "../../stores/downloadHistory";

// What runs in the background for as long as a user is signed in.
export function startSignedInWork(): void {
  channelsStore.getState().loadIfExpired();
  startQueue().catch((error: unknown) => console.error("Download-Warteschlange nicht gestartet:", error));
  startAutoDownloader();
}

// The sign-out: nothing may queue or start a download once the cancels have begun, so the
// automatic downloads and the queue stop first; what belonged to the user goes last.
export function endSignedInWork(): void {
  stopAutoDownloader();
  clearAutoDownloadIds();
  stopQueue();
  cancelAll().catch((error: unknown) => console.error("Downloads nicht abgebrochen:", error));
  archiveStore.getState().reset();
  downloadHistoryStore.getState().clear();
}
