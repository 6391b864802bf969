import { showMessage } from "../shell/dialog";
import { restart } from "../shell/process";
import { checkForUpdate, downloadAndInstallUpdate } from "../shell/updater";

const RESTART_BUTTONS: [string, string] = ["Ja", "Nein"];

// Installs whatever the update endpoint offers without asking; only the restart is the user's
// choice. Nothing here may keep the page from starting, so every failure ends in the console.
export async function updateAtStart(): Promise<void> {
  try {
    const update = await checkForUpdate();
    if (!update) return;
    await downloadAndInstallUpdate(update);
    const answer = await showMessage(
      "Updates wurden heruntergeladen. Möchtest du den Movra Downloader jetzt neu starten?",
      { title: "Updates wurden heruntergeladen", buttons: { OkCancelCustom: RESTART_BUTTONS } },
    );
    if (answer === RESTART_BUTTONS[0]) await restart();
  } catch (error) {
    console.error("Update check failed", error);
  }
}
