import { vi } from "vitest";
import type { FakeBridge } from "./fakeBridge";

export interface ServiceRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
}

export interface ServiceAnswer {
  status?: number;
  statusText?: string;
  headers?: [string, string][];
  body?: string;
}

export type Responder = (request: ServiceRequest) => ServiceAnswer | Promise<ServiceAnswer>;

// Answers the HTTP bridge's commands the way the native side does, and the page's fetch of the
// address that gives a body, so that callers go through the real request path.
export function serveHttp(bridge: FakeBridge, respond: Responder): ServiceRequest[] {
  const requests: ServiceRequest[] = [];
  const pending = new Map<number, ServiceRequest>();
  const bodies = new Map<number, Uint8Array<ArrayBuffer>>();
  let nextRid = 100;
  bridge.handle("plugin:http|fetch", ({ clientConfig }) => {
    const config = clientConfig as {
      method: string;
      url: string;
      headers: [string, string][];
      data: string | null;
    };
    const request: ServiceRequest = {
      method: config.method,
      url: config.url,
      headers: Object.fromEntries(config.headers),
      body: config.data === null ? null : new TextDecoder().decode(fromBase64(config.data)),
    };
    requests.push(request);
    const rid = nextRid++;
    pending.set(rid, request);
    return rid;
  });
  bridge.handle("plugin:http|fetch_send", async ({ rid }) => {
    const request = pending.get(rid as number)!;
    const answer = await respond(request);
    const bodyRid = nextRid++;
    bodies.set(bodyRid, new TextEncoder().encode(answer.body ?? ""));
    return {
      status: answer.status ?? 200,
      statusText: answer.statusText ?? "",
      url: request.url,
      headers: answer.headers ?? [],
      rid: bodyRid,
    };
  });
  bridge.handle("plugin:http|fetch_read_body", ({ rid }) => ({ url: `/.plugin/http/body/${rid}/secret` }));
  vi.stubGlobal("fetch", async (url: string) => {
    const rid = Number(/^\/\.plugin\/http\/body\/(\d+)\/secret$/.exec(url)?.[1]);
    const body = bodies.get(rid);
    bodies.delete(rid);
    return body ? new Response(body) : new Response(null, { status: 404 });
  });
  return requests;
}

export function json(value: unknown, status = 200): ServiceAnswer {
  return { status, body: JSON.stringify(value) };
}

function fromBase64(text: string): Uint8Array {
  return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
}
