import { ApiError } from "../api/apiError";
import { listField } from "../api/answerFields";
import { toBroadcast, toRecordsInSlices } from "../api/mapping";
import type { Broadcast } from "../api/records";
import { deleteArchive, getArchive } from "../api/serviceClient";
import { createStore } from "zustand/vanilla";
import { recordedNewestFirst } from "./archiveOrder";
import { handleAuthError } from "./authError";
import { isExpired } from "./expiry";
import { isSignedIn, sessionGeneration } from "./session";

export const ARCHIVE_TTL = 300 * 1000;

export interface ArchiveData {
  items: Broadcast[];
  errors: string[];
  loading: boolean;
  lastUpdate: number | null;
  selectedID: number | null;
}

export interface ArchiveState extends ArchiveData {
  loadIfExpired(): void;
  load(): Promise<void>;
  setSelected(id: number | null): void;
  remove(id: number): void;
  reset(): void;
}

const emptyArchive = (): ArchiveData => ({
  items: [],
  errors: [],
  loading: false,
  lastUpdate: null,
  selectedID: null,
});

// Identifies the newest load, so that a load left over from an earlier session can still free the
// flag it holds when nothing has reset the store since.
let latestLoad = 0;

// Kept in memory only: the archive belongs to the signed-in user and is cheap to fetch again.
export const archiveStore = createStore<ArchiveState>()((set, get) => ({
  ...emptyArchive(),
  loadIfExpired() {
    if (isExpired(get().lastUpdate, ARCHIVE_TTL)) void get().load();
  },
  async load() {
    if (get().loading || !isSignedIn()) return;
    const generation = sessionGeneration();
    const thisLoad = ++latestLoad;
    const isStale = () => {
      if (generation === sessionGeneration()) return false;
      if (thisLoad === latestLoad && get().loading) set({ loading: false });
      return true;
    };
    set({ loading: true, lastUpdate: Date.now() });
    try {
      const items = await toRecordsInSlices(listField(await getArchive(), "archived_broadcasts"), toBroadcast);
      if (isStale()) return;
      set({
        items,
        loading: false,
        errors: [],
        selectedID: get().selectedID ?? recordedNewestFirst(items)[0]?.id ?? null,
      });
    } catch (error) {
      if (isStale()) return;
      handleAuthError(error, generation);
      set({
        items: [],
        loading: false,
        errors: errorTexts(error),
      });
    }
  },
  setSelected: (selectedID) => set({ selectedID }),
  remove(id) {
    if (!get().items.some((broadcast) => broadcast.id === id)) return;
    const generation = sessionGeneration();
    set({ items: get().items.filter((broadcast) => broadcast.id !== id) });
    deleteArchive(id).catch((error: unknown) => handleAuthError(error, generation));
  },
  reset: () => set(emptyArchive()),
}));

// The list shows these texts to the user: the service's own messages, or a failure's message
// without the JavaScript error type in front of it.
function errorTexts(error: unknown): string[] {
  if (error instanceof ApiError) return [...error.errors];
  const text = error instanceof Error ? error.message : String(error);
  return [text.trim() === "" ? "Das Archiv konnte nicht geladen werden." : text];
}
