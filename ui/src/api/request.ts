import { httpFetch } from "../shell/http";
import { ApiError } from "./apiError";
import { DEFAULT_USER_AGENT, serviceApiKey, serviceOrigin } from "./settings";

export interface RequestOptions {
  method?: "GET" | "POST" | "DELETE";
  body?: string;
}

const client = {
  token: null as string | null,
  userAgent: DEFAULT_USER_AGENT,
};

export function setClientToken(token: string | null): void {
  client.token = token;
}

export function setUserAgent(userAgent: string): void {
  client.userAgent = userAgent;
}

export function requestHeaders(): Record<string, string> {
  const headers: Record<string, string> = {
    Accept: "application/json",
    "Content-Type": "application/json",
    "X-Api-Key": serviceApiKey,
    "User-Agent": client.userAgent,
  };
  if (client.token) headers.Authorization = `Token token=${client.token}`;
  return headers;
}

// Answers the parsed JSON body, or null when there is none that parses.
export async function apiRequest(path: string, options: RequestOptions = {}): Promise<unknown> {
  const response = await httpFetch(serviceOrigin + path, {
    method: options.method ?? "GET",
    headers: requestHeaders(),
    body: options.body ?? null,
  });
  const body = await response.json().catch(() => null);
  if (!response.ok) throw ApiError.fromAnswer(response.status, response.statusText, body);
  return body;
}
