import type { Broadcast } from "../../api/records";
import { pickFile } from "../../format/recordingFile";
import { openLinuxPlayback, openWindowsPlayback } from "../../shell/commands";
import { showMessage } from "../../shell/dialog";
import { openPath, openUrl } from "../../shell/opener";
import { isHttpUrl } from "./safeUrl";

const NO_WINDOWS_PLAYER =
  "Es wurde leider kein passender Player zur Wiedergabe gefunden. " +
  "Bitte installieren Sie Google Chrome als Wiedergabe-Alternative " +
  "und starten Sie anschließend erneut die Wiedergabe.";
const NO_LINUX_PLAYER =
  "Leider konnte keine passende Anwendung für die Wiedergabe gefunden werden. " +
  "Installieren Sie VLC oder einen gängigen Browser und versuchen Sie es anschließend erneut.";

// The player streams the file itself, so it gets the address without the download flag.
export async function startPlayback(
  record: Broadcast | undefined,
  preferredQuality: string,
  userAgent: string,
): Promise<void> {
  if (!record) return;
  const url = pickFile(record, preferredQuality)?.file;
  if (!isHttpUrl(url)) return;
  if (userAgent.includes("Mac")) {
    try {
      await openUrl(url, "QuickTime Player");
      return;
    } catch {
      // Without QuickTime the platform's default handler may still play it.
    }
  }
  if (userAgent.includes("Windows")) return playOrWarn(openWindowsPlayback(url), NO_WINDOWS_PLAYER);
  if (userAgent.includes("Linux")) return playOrWarn(openLinuxPlayback(url), NO_LINUX_PLAYER);
  await openPath(url).catch(() => {
    openUrl(url).catch(() => undefined);
  });
}

// The back end's reason names a program or a path; the user needs to know what to install.
async function playOrWarn(started: Promise<null>, warning: string): Promise<void> {
  try {
    await started;
  } catch {
    await showMessage(warning, { title: "Wiedergabe", kind: "warning" });
  }
}
