import { nativeBridge } from "./ipc";

export interface Channel {
  // Native code streams messages to the page callback with this id.
  readonly id: number;
  close(): void;
}

// A page callback that receives a command's messages for as long as the command runs.
export function openChannel(onMessage: (message: unknown) => void = () => undefined): Channel {
  const bridge = nativeBridge();
  const id = bridge.transformCallback(onMessage);
  return { id, close: () => bridge.unregisterCallback(id) };
}
