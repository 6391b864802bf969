// The native side's bridge, installed in the page by the program before any page script runs.
export interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(handler: (message: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __MOVRA_IPC__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge {
  const native = window.__MOVRA_IPC__;
  if (!native) throw new Error("Die Verbindung zum Programm fehlt.");
  return native;
}

// Calls a native command; resolves with its JSON result or rejects with its error value.
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return nativeBridge().invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}
