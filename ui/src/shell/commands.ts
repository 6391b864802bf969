import { invoke } from "./ipc";

// The program's own commands; unlike plugin commands they pass no permission check.

// What the previous version of the program left in its web view's storage, as stored texts.
export interface LegacyData {
  token: string | null;
  user: string | null;
  preferences: string | null;
  downloadHistory: string | null;
}

export function osArch(): Promise<string> {
  return invoke<string>("os_arch");
}

export function partialSize(path: string): Promise<number> {
  return invoke<number>("partial_size", { path });
}

export function startDownload(id: number, url: string, path: string): Promise<null> {
  return invoke<null>("start_download", { id, url, path });
}

export function pauseDownload(id: number): Promise<null> {
  return invoke<null>("pause_download", { id });
}

export function cancelDownload(id: number, path: string): Promise<null> {
  return invoke<null>("cancel_download", { id, path });
}

export function readLegacyData(): Promise<LegacyData | null> {
  return invoke<LegacyData | null>("read_legacy_data");
}

export function openWindowsPlayback(url: string): Promise<null> {
  return invoke<null>("open_windows_playback", { url });
}

export function openLinuxPlayback(url: string): Promise<null> {
  return invoke<null>("open_linux_playback", { url });
}
