import { listField } from "../api/answerFields";
import { toChannel, toRecords } from "../api/mapping";
import type { Channel } from "../api/records";
import { getChannels } from "../api/serviceClient";
import { persist } from "zustand/middleware";
import { createStore } from "zustand/vanilla";
import { isExpired } from "./expiry";
import { STORED_VERSION, pageStorage, reportUnreadable, storedStateOver } from "./persistence";

export const CHANNELS_TTL = 1440 * 60 * 1000;

export interface ChannelsState {
  items: Channel[];
  lastUpdate: number | null;
  loading: boolean;
  loadIfExpired(): void;
  load(): Promise<void>;
  findChannel(id: number | null | undefined): Channel | undefined;
}

export const channelsStore = createStore<ChannelsState>()(
  persist<ChannelsState, [], [], Pick<ChannelsState, "items" | "lastUpdate">>(
    (set, get) => ({
      items: [],
      lastUpdate: null,
      loading: false,
      loadIfExpired() {
        if (isExpired(get().lastUpdate, CHANNELS_TTL)) void get().load();
      },
      async load() {
        if (get().loading) return;
        // Stamped at the start, so a failed load also waits a full lifetime before the next try.
        set({ loading: true, lastUpdate: Date.now() });
        try {
          const channels = toRecords(listField(await getChannels(), "channels"), toChannel);
          set({ items: channels, loading: false });
        } catch (error) {
          console.error("Senderliste konnte nicht geladen werden:", error);
          set({ items: [], loading: false });
        }
      },
      findChannel(id) {
        if (id == null) return undefined;
        get().loadIfExpired();
        return get().items.find((channel) => channel.id === id);
      },
    }),
    {
      name: "channels",
      version: STORED_VERSION,
      storage: pageStorage(),
      partialize: (state) => ({ items: state.items, lastUpdate: state.lastUpdate }),
      merge: (stored, current) => storedStateOver(stored, current),
      onRehydrateStorage: reportUnreadable("channels"),
    },
  ),
);
