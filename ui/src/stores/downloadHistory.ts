import { persist } from "zustand/middleware";
import { createStore } from "zustand/vanilla";
import { STORED_VERSION, pageStorage, reportUnreadable, storedStateOver } from "./persistence";

export interface HistoryEntry {
  id: number;
  // When the download completed, as ISO 8601 in UTC; imported entries keep their imported text.
  date: string;
}

export interface DownloadHistoryState {
  entries: HistoryEntry[];
  add(id: number): void;
  clear(): void;
  findHistoryEntry(id: number): HistoryEntry | undefined;
}

export const downloadHistoryStore = createStore<DownloadHistoryState>()(
  persist<DownloadHistoryState>(
    (set, get) => ({
      entries: [],
      add: (id) =>
        set({
          entries: [
            ...get().entries.filter((entry) => entry.id !== id),
            { id, date: new Date().toISOString() },
          ],
        }),
      clear: () => set({ entries: [] }),
      findHistoryEntry: (id) => get().entries.find((entry) => entry.id === id),
    }),
    {
      name: "download-history",
      version: STORED_VERSION,
      storage: pageStorage(),
      merge: (stored, current) => storedStateOver(stored, current),
      onRehydrateStorage: reportUnreadable("download-history"),
    },
  ),
);
