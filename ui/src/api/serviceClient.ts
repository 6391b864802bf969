import { apiRequest } from "./request";

// Answers are the service's JSON as sent; callers check the parts they read.

export async function login(email: string, password: string): Promise<unknown> {
  return apiRequest("/app_api/v1/auth_token.json", {
    method: "POST",
    body: JSON.stringify({ auth_token: { email, password } }),
  });
}

export async function getArchive(): Promise<unknown> {
  return apiRequest("/app_api/v1/archived_broadcasts.json");
}

export async function deleteArchive(id: number): Promise<unknown> {
  return apiRequest(`/app_api/v1/archived_broadcasts/${decimalId(id)}.json`, { method: "DELETE" });
}

export async function getBroadcast(id: number): Promise<unknown> {
  return apiRequest(`/app_api/v1/broadcasts/${decimalId(id)}.json`);
}

export async function getChannels(): Promise<unknown> {
  return apiRequest("/app_api/v1/channels.json");
}

// An id goes into a path; anything but a whole number would change which resource is meant.
function decimalId(id: number): string {
  if (!Number.isSafeInteger(id) || id < 0) throw new RangeError(`Ungültige Sendungs-ID: ${String(id)}`);
  return String(id);
}
