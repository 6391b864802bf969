import { invoke } from "./ipc";

// Without an application the system's default handler opens the URL.
export function openUrl(url: string, application?: string): Promise<null> {
  return invoke<null>("plugin:opener|open_url", { url, with: application });
}

export function openPath(path: string): Promise<null> {
  return invoke<null>("plugin:opener|open_path", { path });
}

export function revealItemInDir(path: string): Promise<null> {
  return invoke<null>("plugin:opener|reveal_item_in_dir", { paths: [path] });
}
