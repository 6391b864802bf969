import { persist } from "zustand/middleware";
import { createStore } from "zustand/vanilla";
import { setClientToken } from "../api/request";
import type { User } from "../api/records";
import { STORED_VERSION, pageStorage, reportUnreadable, storedStateOver } from "./persistence";

export interface SessionState {
  token: string | null;
  user: User | null;
  setToken(token: string | null, user?: User | null): void;
}

// Counts session changes, so that an answer to a request begun in an earlier session can be
// recognised and dropped instead of touching the current one.
let generation = 0;

export function sessionGeneration(): number {
  return generation;
}

export const sessionStore = createStore<SessionState>()(
  persist<SessionState>(
    (set, get) => ({
      token: null,
      user: null,
      setToken(token, user = null) {
        const signedInToken = usableToken(token);
        if (signedInToken !== get().token) generation++;
        setClientToken(signedInToken);
        set({ token: signedInToken, user: signedInToken === null ? null : user });
      },
    }),
    {
      name: "session",
      version: STORED_VERSION,
      storage: pageStorage(),
      merge(stored, current) {
        const restored = storedStateOver(stored, current);
        return { ...restored, token: usableToken(restored.token) };
      },
      onRehydrateStorage: reportUnreadable("session"),
    },
  ),
);

// Restoration has finished by now, whatever it found.
setClientToken(sessionStore.getState().token);

export function isSignedIn(): boolean {
  return sessionStore.getState().token !== null;
}

// An empty token would make the page look signed in while the service rejects every request.
function usableToken(token: unknown): string | null {
  return typeof token === "string" && token !== "" ? token : null;
}
