// The native side's bridge, installed in the page by the program before any page script runs.
interface NativeBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(handler: (message: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __MOVRA_IPC__?: NativeBridge;
  }
}

function bridge(): NativeBridge {
  const native = window.__MOVRA_IPC__;
  if (!native) throw new Error("Die Verbindung zum Programm fehlt.");
  return native;
}

// Calls a native command; resolves with its JSON result or rejects with its error text.
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return bridge().invoke(cmd, args) as Promise<T>;
}
