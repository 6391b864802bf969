import { ApiError } from "../api/apiError";
import { sessionGeneration, sessionStore } from "./session";

// A 401 ends the session it was meant for; one that answers a request from an earlier session
// must not sign out whoever is signed in now.
export function handleAuthError(error: unknown, requestGeneration = sessionGeneration()): void {
  if (requestGeneration !== sessionGeneration()) return;
  if (error instanceof ApiError && error.unauthorized) sessionStore.getState().setToken(null);
}
