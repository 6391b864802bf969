import type { Channel } from "../../api/records";
import { channelsStore } from "../../stores/channels";
import { useStore } from "../shared/useStore";

// The lookup also refreshes an expired channel list; following the list redraws the caller once
// the fresh one has arrived.
export function useChannel(id: number | null): Channel | undefined {
  useStore(channelsStore, (state) => state.items);
  return channelsStore.getState().findChannel(id);
}
