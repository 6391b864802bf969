import { useEffect, useState } from "preact/hooks";
import { toBroadcast } from "../../api/mapping";
import type { Broadcast } from "../../api/records";
import { getBroadcast } from "../../api/serviceClient";
import { archiveStore } from "../../stores/archive";
import { handleAuthError } from "../../stores/authError";
import { sessionGeneration } from "../../stores/session";

interface Fetched {
  id: number;
  broadcast: Broadcast;
}

// The archive's record lacks parts of the full one, so the selected broadcast is fetched again.
// Answers may arrive in any order; only the one for the current selection is kept.
export function useFetchedBroadcast(selectedID: number | null): Broadcast | undefined {
  const [fetched, setFetched] = useState<Fetched>();
  useEffect(() => {
    setFetched(undefined);
    const listed = archiveStore.getState().items.find((broadcast) => broadcast.id === selectedID);
    if (!listed) return;
    const id = listed.id;
    const generation = sessionGeneration();
    let cancelled = false;
    getBroadcast(id)
      .then((answer) => {
        if (!cancelled) setFetched({ id, broadcast: toBroadcast(broadcastField(answer)) });
      })
      .catch((error: unknown) => {
        if (!cancelled) handleAuthError(error, generation);
      });
    return () => {
      cancelled = true;
    };
  }, [selectedID]);
  // Checked here as well, so the previous broadcast is not drawn once more before the effect runs.
  return fetched?.id === selectedID ? fetched.broadcast : undefined;
}

function broadcastField(answer: unknown): unknown {
  if (typeof answer !== "object" || answer === null) return undefined;
  return (answer as { broadcast?: unknown }).broadcast;
}
