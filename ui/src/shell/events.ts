import { invoke, nativeBridge } from "./ipc";

// What native code passes to a listener for every emitted event.
export interface ShellEvent<T> {
  event: string;
  payload: T;
  id: number;
}

export type Unlisten = () => Promise<void>;

export async function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<Unlisten> {
  const bridge = nativeBridge();
  const callbackId = bridge.transformCallback((message) => handler(message as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: callbackId,
    });
  } catch (error) {
    bridge.unregisterCallback(callbackId);
    throw error;
  }
  return async () => {
    // Drop the callback first: an event already on its way must not reach a handler that its
    // owner considers gone.
    bridge.unregisterCallback(callbackId);
    await invoke<null>("plugin:event|unlisten", { event, eventId });
  };
}
