import { vi } from "vitest";
import type { Broadcast } from "../../src/api/records";
import type { DownloadItem } from "../../src/stores/downloadItem";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { serveEvents, type FakeEvents } from "../support/fakeEvents";
import { broadcast, recordingFile } from "../support/records";

export type Harness = Awaited<ReturnType<typeof loadDownloads>>;

const DOWNLOAD_COMMANDS = ["start_download", "pause_download", "cancel_download"];

// A signed-in page with a back end that accepts every download command; tests replace single
// answers with bridge.handle. Local storage must hold what the page should find before this runs.
export async function loadDownloads(options: { subscriptionsAnswerAfter?: Promise<unknown> } = {}) {
  localStorage.setItem("session", '{"state":{"token":"t","user":null},"version":0}');
  const bridge: FakeBridge = installFakeBridge();
  const events: FakeEvents = serveEvents(bridge, options.subscriptionsAnswerAfter);
  for (const command of DOWNLOAD_COMMANDS) bridge.handle(command, () => null);
  bridge.handle("partial_size", () => 0);
  bridge.handle("plugin:path|join", ({ paths }) => (paths as string[]).join("/"));
  vi.resetModules();
  const [stores, queue, auto] = await Promise.all([
    import("../../src/stores"),
    import("../../src/downloads/queue"),
    import("../../src/downloads/auto"),
  ]);
  return {
    bridge,
    events,
    stores,
    queue,
    auto,
    // The download commands in the order they were sent, as "command id".
    sent: () =>
      bridge.calls
        .filter((call) => DOWNLOAD_COMMANDS.includes(call.cmd))
        .map((call) => `${call.cmd} ${String(call.args.id)}`),
    list: () => stores.downloadsStore.getState().items.map((item) => `${item.id} ${item.status}`),
    setItems: (items: DownloadItem[]) => stores.downloadsStore.setState({ items }),
  };
}

export function item(id: number, status: DownloadItem["status"], overrides: Partial<DownloadItem> = {}) {
  return {
    id,
    title: `Sendung ${id}`,
    url: `https://cdn.test/${id}.mp4?fdl=true`,
    path: `/d/${id}.mp4`,
    quality: "hd",
    loadedBytes: 0,
    totalBytes: 0,
    status,
    speed: 0,
    timeLeft: 0,
    ...overrides,
  } satisfies DownloadItem;
}

// A recording whose announced qualities all have a file.
export function readyRecording(id: number, qualities: string[] = ["hd"], overrides: Partial<Broadcast> = {}) {
  return broadcast({
    id,
    title: `Sendung ${id}`,
    qualities,
    files: qualities.map((quality) => recordingFile(quality, `https://cdn.test/${id}-${quality}.mp4`)),
    ...overrides,
  });
}

// Lets every answer of the fake bridge that is not held back arrive.
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
