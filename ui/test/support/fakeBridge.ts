import type { NativeBridge } from "../../src/shell/ipc";

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown;

export interface FakeBridge {
  readonly calls: { cmd: string; args: Args }[];
  readonly callbacks: Map<number, (message: unknown) => void>;
  handle(cmd: string, handler: Handler): void;
  argsOf(cmd: string): Args[];
  deliver(callbackId: number, message: unknown): void;
}

// Stands in for the bridge the program injects: commands answer through handlers registered by
// the test; an unknown command is refused the way the shell refuses it.
export function installFakeBridge(): FakeBridge {
  const handlers = new Map<string, Handler>();
  const callbacks = new Map<number, (message: unknown) => void>();
  const calls: { cmd: string; args: Args }[] = [];
  let nextCallback = 1;
  const native: NativeBridge = {
    async invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      if (!handler) throw `command ${cmd} not found`;
      return handler(args);
    },
    transformCallback(handler) {
      const id = nextCallback++;
      callbacks.set(id, handler);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
  window.__MOVRA_IPC__ = native;
  return {
    calls,
    callbacks,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    argsOf: (cmd) => calls.filter((call) => call.cmd === cmd).map((call) => call.args),
    deliver: (callbackId, message) => callbacks.get(callbackId)?.(message),
  };
}

export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
