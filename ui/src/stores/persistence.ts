import { createJSONStorage } from "zustand/middleware";

// Every persisted store keeps {state, version: 0} under its own key in the web view's local storage.
export const STORED_VERSION = 0;

export function pageStorage<S>() {
  return createJSONStorage<S>(() => window.localStorage);
}

// Stored fields replace the defaults whole; fields the store does not know are kept so that an
// older or newer page loses nothing. Actions are never taken from storage, so a stored value
// cannot break the store.
export function storedStateOver<S extends object>(stored: unknown, current: S): S {
  if (!isRecord(stored)) return current;
  const merged: Record<string, unknown> = { ...(current as Record<string, unknown>) };
  for (const [key, value] of Object.entries(stored)) {
    if (typeof merged[key] !== "function") merged[key] = value;
  }
  return merged as S;
}

export function reportUnreadable(key: string) {
  return () => (_state: unknown, error: unknown) => {
    if (error) console.warn(`Gespeicherter Zustand "${key}" ist unlesbar und bleibt unbeachtet:`, error);
  };
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
