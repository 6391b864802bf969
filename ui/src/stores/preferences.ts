import { persist } from "zustand/middleware";
import { createStore } from "zustand/vanilla";
import { isQualityCode, type QualityCode } from "../format/qualities";
import { STORED_VERSION, pageStorage, reportUnreadable, storedStateOver } from "./persistence";

export const MAX_PARALLEL_DOWNLOADS = 3;

export interface PreferencesState {
  downloadFolder: string;
  parallelDownloads: number;
  deleteAfterCompletion: boolean;
  enableAutomaticDownloads: boolean;
  preferredQuality: QualityCode;
  setDownloadFolder(folder: string): void;
  setParallelDownloads(count: number): void;
  setDeleteAfterCompletion(enabled: boolean): void;
  setEnableAutomaticDownloads(enabled: boolean): void;
  setPreferredQuality(quality: string): void;
}

export const preferencesStore = createStore<PreferencesState>()(
  persist<PreferencesState>(
    (set) => ({
      downloadFolder: "",
      parallelDownloads: 1,
      deleteAfterCompletion: false,
      enableAutomaticDownloads: false,
      preferredQuality: "hd",
      setDownloadFolder: (downloadFolder) => set({ downloadFolder }),
      setParallelDownloads: (count) => set({ parallelDownloads: parallelLimit(count) }),
      setDeleteAfterCompletion: (deleteAfterCompletion) => set({ deleteAfterCompletion }),
      setEnableAutomaticDownloads: (enableAutomaticDownloads) => set({ enableAutomaticDownloads }),
      setPreferredQuality(quality) {
        if (isQualityCode(quality)) set({ preferredQuality: quality });
      },
    }),
    {
      name: "preferences",
      version: STORED_VERSION,
      storage: pageStorage(),
      merge: (stored, current) => storedStateOver(stored, current),
      onRehydrateStorage: reportUnreadable("preferences"),
    },
  ),
);

function parallelLimit(count: number): number {
  const whole = Math.round(count) || 1;
  return Math.min(MAX_PARALLEL_DOWNLOADS, Math.max(1, whole));
}
