import { invoke } from "./ipc";

export function restart(): Promise<void> {
  return invoke<void>("plugin:process|restart");
}
