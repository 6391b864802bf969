import type { Broadcast, RecordingFile } from "../../api/records";
import { addDownload, cancelItem } from "../../downloads/queue";
import { showMessage } from "../../shell/dialog";
import { archiveStore } from "../../stores/archive";
import { DownloadTargetError, NoDownloadFolderError, type DownloadItem } from "../../stores/downloadItem";
import { InvalidFileNameError } from "../../stores/fileName";
import { preferencesStore } from "../../stores/preferences";

// Buttons sit inside a selectable item; their clicks must not select it.
export function ownClick(action: () => void): (event: Event) => void {
  return (event) => {
    event.stopPropagation();
    action();
  };
}

export function downloadFile(broadcast: Broadcast, file: RecordingFile): void {
  addDownload(broadcast, file, preferencesStore.getState().downloadFolder).catch((error: unknown) => {
    console.error("Download konnte nicht hinzugefügt werden:", error);
    showMessage(addFailureText(error), { title: "Download", kind: "warning" }).catch(() => undefined);
  });
}

// The console keeps the details; the user learns what to do about it.
function addFailureText(error: unknown): string {
  if (error instanceof NoDownloadFolderError) {
    return "Es ist kein Download-Ordner gewählt. Bitte wähle in den Einstellungen einen Download-Ordner.";
  }
  if (error instanceof InvalidFileNameError || error instanceof DownloadTargetError) {
    return "Diese Aufnahme kann nicht heruntergeladen werden, weil ihr Dateiname nicht zulässig ist.";
  }
  return "Der Download konnte nicht hinzugefügt werden.";
}

// The download is the one listed when the user clicked: a deleted recording has nothing left to
// download, so its transfer stops too.
export async function deleteFromArchive(broadcast: Broadcast, download?: DownloadItem): Promise<void> {
  const answer = await showMessage("Bist du sicher?", {
    title: "Aus dem Archiv löschen",
    buttons: "OkCancel",
  }).catch((error: unknown) => {
    console.error("Bestätigung fehlgeschlagen:", error);
    return undefined;
  });
  if (answer !== "Ok") return;
  if (download) void cancelItem(download);
  archiveStore.getState().remove(broadcast.id);
}
