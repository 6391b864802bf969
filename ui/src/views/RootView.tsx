import { useEffect, useState } from "preact/hooks";
import { initialiseOnce } from "../startup/initialise";
import { sessionStore } from "../stores/session";
import { LoginView } from "./login/LoginView";
import { MainView } from "./main/MainView";
import { ErrorBoundary } from "./shared/ErrorBoundary";
import { useStore } from "./shared/useStore";

export function RootView() {
  const [ready, setReady] = useState(false);
  const signedIn = useStore(sessionStore, (state) => state.token !== null);

  useEffect(() => {
    void initialiseOnce().finally(() => setReady(true));
  }, []);

  if (!ready) return null;
  // Keyed, so that a failed view gets a fresh chance after the next sign-in or sign-out.
  return signedIn ? (
    <ErrorBoundary key="main" what="Die Inhalte">
      <MainView />
    </ErrorBoundary>
  ) : (
    <ErrorBoundary key="login" what="Die Anmeldefelder">
      <LoginView />
    </ErrorBoundary>
  );
}
