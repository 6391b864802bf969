import { invoke } from "./ipc";

// The shell's numbers for the well-known folders that the page asks for.
export const BaseDirectory = { Download: 7 } as const;

export function resolveDirectory(directory: number): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory });
}

// Joins by the platform's path rules, which only the native side knows.
export function joinPaths(paths: readonly string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}
