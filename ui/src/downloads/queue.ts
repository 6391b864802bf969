import { partialSize } from "../shell/commands";
import { listen, type ShellEvent } from "../shell/events";
import { downloadsStore } from "../stores/downloads";
import { preferencesStore } from "../stores/preferences";
import { onDownloadComplete, onDownloadError, onDownloadPaused, onDownloadProgress } from "./events";
import { schedule } from "./operations";
import { beginRun, endRun, isLive, releaseRun, type QueueRun } from "./queueRun";

export {
  completeDownload,
  onDownloadComplete,
  onDownloadError,
  onDownloadPaused,
  onDownloadProgress,
  type CompletePayload,
  type ErrorPayload,
  type PausedPayload,
  type ProgressPayload,
} from "./events";
export { notifyCompleted } from "./notification";
export {
  addDownload,
  cancelAll,
  cancelItem,
  hasFreeSlot,
  pauseItem,
  schedule,
  startItem,
} from "./operations";

export async function startQueue(): Promise<void> {
  const run = beginRun();
  const subscriptions = await Promise.allSettled([
    subscribe(run, "download:progress", onDownloadProgress),
    subscribe(run, "download:complete", onDownloadComplete),
    subscribe(run, "download:paused", onDownloadPaused),
    subscribe(run, "download:error", onDownloadError),
  ]);
  for (const subscription of subscriptions) {
    if (subscription.status === "fulfilled") run.unlisteners.push(subscription.value);
    else console.error("Download events unavailable", subscription.reason);
  }
  if (isLive(run)) await restorePartialSizes(run);
  if (!isLive(run)) {
    releaseRun(run);
    return;
  }
  run.unwatch = watchParallelLimit();
  schedule();
}

export function stopQueue(): void {
  endRun();
}

// Events can arrive while the other subscriptions are still being answered, or after a sign-out
// and before the main view has stopped the queue; neither may touch the list.
function subscribe<T>(run: QueueRun, event: string, handler: (event: ShellEvent<T>) => void) {
  return listen<T>(event, (received) => {
    if (isLive(run)) handler(received);
  });
}

// The stored bytes date from the last save; the part file tells what a resume will really keep.
async function restorePartialSizes(run: QueueRun): Promise<void> {
  for (const item of downloadsStore.getState().items) {
    if (!isLive(run)) return;
    if (item.status === "running") continue;
    let size: number;
    try {
      size = await partialSize(item.path);
    } catch {
      continue;
    }
    if (size > 0 && isLive(run) && downloadsStore.getState().findDownload(item.id)) {
      downloadsStore.getState().update(item.id, { loadedBytes: size });
    }
  }
}

function watchParallelLimit(): () => void {
  let seen = preferencesStore.getState().parallelDownloads;
  return preferencesStore.subscribe(({ parallelDownloads }) => {
    if (parallelDownloads === seen) return;
    seen = parallelDownloads;
    schedule();
  });
}
