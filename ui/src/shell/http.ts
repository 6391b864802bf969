import { bytesToBase64 } from "./base64";
import { parseJson } from "./jsonInSlices";
import { invoke } from "./ipc";

export interface HttpRequestInit {
  method?: string;
  headers?: Record<string, string> | ReadonlyArray<readonly [string, string]>;
  body?: string | Uint8Array | null;
  signal?: AbortSignal;
}

export interface HttpResponse {
  readonly status: number;
  readonly statusText: string;
  readonly url: string;
  readonly ok: boolean;
  readonly headers: Headers;
  bytes(): Promise<Uint8Array>;
  text(): Promise<string>;
  json(): Promise<unknown>;
}

interface SentRequest {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface BodyStream {
  url: string;
}

// Sends the request from the native side, so it is bound by the page's HTTP scope rather than by
// the web view's cross-origin rules.
export async function httpFetch(url: string, init: HttpRequestInit = {}): Promise<HttpResponse> {
  const { signal } = init;
  if (signal?.aborted) throw abortReason(signal);
  const rid = await invoke<number>("plugin:http|fetch", {
    clientConfig: {
      method: init.method ?? "GET",
      url,
      headers: headerPairs(init.headers),
      data: init.body == null ? null : bytesToBase64(bodyBytes(init.body)),
    },
  });
  const sent = await untilAborted(invoke<SentRequest>("plugin:http|fetch_send", { rid }), signal, () =>
    cancel("plugin:http|fetch_cancel", rid),
  );
  return bridgeResponse(sent, signal);
}

function headerPairs(headers: HttpRequestInit["headers"]): [string, string][] {
  if (!headers) return [];
  const pairs = Array.isArray(headers) ? headers : Object.entries(headers);
  return pairs.map(([name, value]) => [name, value]);
}

function bodyBytes(body: string | Uint8Array): Uint8Array {
  return typeof body === "string" ? new TextEncoder().encode(body) : body;
}

function bridgeResponse(sent: SentRequest, signal: AbortSignal | undefined): HttpResponse {
  let body: Promise<Uint8Array> | undefined;
  const bytes = () => (body ??= readBody(sent.rid, signal));
  const text = async () => new TextDecoder().decode(await bytes());
  return {
    status: sent.status,
    statusText: sent.statusText,
    url: sent.url,
    ok: sent.status >= 200 && sent.status <= 299,
    headers: responseHeaders(sent.headers),
    bytes,
    text,
    json: async () => parseJson(await bytes()),
  };
}

// The native side names an address of the app's own origin that gives the body whole, as the
// bytes arrive; only this document learns it, and the body can be taken there once. The engine
// reads it as it reads any answer, which is far cheaper than text in script messages.
async function readBody(rid: number, signal: AbortSignal | undefined): Promise<Uint8Array> {
  const cancelBody = () => cancel("plugin:http|fetch_cancel_body", rid);
  const { url } = await untilAborted(
    invoke<BodyStream>("plugin:http|fetch_read_body", { rid, stream: true }),
    signal,
    cancelBody,
  );
  try {
    const response = await untilAborted(fetch(url, { signal }), signal, cancelBody);
    if (!response.ok || !response.body) throw new Error(`status ${response.status}`);
    return await untilAborted(collected(response.body), signal, cancelBody);
  } catch (error) {
    if (signal?.aborted) throw abortReason(signal);
    console.warn("Antwort des Dienstes nicht gelesen:", error);
    throw new Error("Die Antwort des Dienstes kam nicht vollständig an.");
  }
}

// The body's pieces as they arrive, each copied in its own task: arrayBuffer() would join them
// all in one, which takes a fifth of a second at 15 MB.
async function collected(body: ReadableStream<Uint8Array>): Promise<Uint8Array> {
  const reader = body.getReader();
  let whole = new Uint8Array(1 << 16);
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return whole.subarray(0, length);
    if (length + value.length > whole.length) {
      const larger = new Uint8Array(Math.max(2 * whole.length, length + value.length));
      larger.set(whole.subarray(0, length));
      whole = larger;
    }
    whole.set(value, length);
    length += value.length;
  }
}

function responseHeaders(pairs: [string, string][]): Headers {
  const headers = new Headers();
  for (const [name, value] of pairs) {
    // One header that the platform cannot represent must not cost the caller the whole answer.
    try {
      headers.append(name, value);
    } catch {
      continue;
    }
  }
  return headers;
}

// Rejects as soon as the signal fires instead of waiting for the native side to notice the cancel.
function untilAborted<T>(step: Promise<T>, signal: AbortSignal | undefined, onAbort: () => void): Promise<T> {
  if (!signal) return step;
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortReason(signal));
    };
    if (signal.aborted) {
      abort();
      return;
    }
    signal.addEventListener("abort", abort, { once: true });
    step.then(resolve, reject).finally(() => signal.removeEventListener("abort", abort));
  });
}

function cancel(command: string, rid: number): void {
  // The request is abandoned either way; a failed cancel leaves nothing for the caller to do.
  invoke<null>(command, { rid }).catch(() => undefined);
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("Die Anfrage wurde abgebrochen.", "AbortError");
}
