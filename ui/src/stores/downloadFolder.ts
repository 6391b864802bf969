import { BaseDirectory, joinPaths, resolveDirectory } from "../shell/path";
import { preferencesStore } from "./preferences";

export function resolveDownloadDir(): Promise<string> {
  return resolveDirectory(BaseDirectory.Download);
}

export function joinPath(...parts: string[]): Promise<string> {
  return joinPaths(parts);
}

// Settles the default folder once; without an answer the settings view lets the user choose one.
export async function ensureDownloadFolder(): Promise<void> {
  if (preferencesStore.getState().downloadFolder !== "") return;
  try {
    preferencesStore.getState().setDownloadFolder(await resolveDownloadDir());
  } catch {
    return;
  }
}
