import { openChannel } from "./channel";
import { invoke } from "./ipc";

// An update that the update endpoint offers; native code keeps it under the resource id.
export interface UpdateOffer {
  rid: number;
  version?: string;
}

export function checkForUpdate(): Promise<UpdateOffer | null> {
  return invoke<UpdateOffer | null>("plugin:updater|check", {});
}

export async function downloadAndInstallUpdate(update: UpdateOffer): Promise<void> {
  // Native code insists on a progress channel even though nobody shows the progress.
  const progress = openChannel();
  try {
    await invoke<null>("plugin:updater|download_and_install", { onEvent: progress.id, rid: update.rid });
  } finally {
    progress.close();
  }
}
