import { persist } from "zustand/middleware";
import { createStore } from "zustand/vanilla";
import type { DownloadItem } from "./downloadItem";
import { STORED_VERSION, pageStorage, reportUnreadable, storedStateOver } from "./persistence";
import { restoredDownloadItems } from "./restoredDownloads";

export interface DownloadsState {
  items: DownloadItem[];
  add(item: DownloadItem): void;
  update(id: number, changes: Partial<DownloadItem>): void;
  remove(id: number): void;
  findDownload(id: number): DownloadItem | undefined;
  runningDownloads(): DownloadItem[];
  waitingDownloads(): DownloadItem[];
  queuedDownloads(): DownloadItem[];
}

export const downloadsStore = createStore<DownloadsState>()(
  persist<DownloadsState, [], [], Pick<DownloadsState, "items">>(
    (set, get) => ({
      items: [],
      add: (item) => set({ items: [...get().items, item] }),
      update: (id, changes) =>
        set({ items: get().items.map((item) => (item.id === id ? { ...item, ...changes } : item)) }),
      remove: (id) => set({ items: get().items.filter((item) => item.id !== id) }),
      findDownload: (id) => get().items.find((item) => item.id === id),
      runningDownloads: () => get().items.filter((item) => item.status === "running"),
      waitingDownloads: () =>
        get().items.filter((item) => item.status === "paused" || item.status === "queued"),
      queuedDownloads: () => get().items.filter((item) => item.status === "queued"),
    }),
    {
      name: "downloads",
      version: STORED_VERSION,
      storage: pageStorage(),
      // No transfer survives the page, so a running item is resumable at best, never running.
      partialize: (state) => ({
        items: state.items.map((item): DownloadItem => ({
          ...item,
          status: item.status === "running" ? "paused" : item.status,
          speed: 0,
          timeLeft: 0,
        })),
      }),
      merge(stored, current) {
        const restored = storedStateOver(stored, current);
        return restored.items === current.items
          ? restored
          : { ...restored, items: restoredDownloadItems(restored.items) };
      },
      onRehydrateStorage: reportUnreadable("downloads"),
    },
  ),
);
