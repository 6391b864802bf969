import { useEffect, useState } from "preact/hooks";
import type { StoreApi } from "zustand/vanilla";

// Reads a slice of a store and re-renders the component when that slice changes.
export function useStore<State, Slice>(store: StoreApi<State>, select: (state: State) => Slice): Slice {
  const [slice, setSlice] = useState(() => select(store.getState()));
  useEffect(() => {
    setSlice(() => select(store.getState()));
    return store.subscribe((state) => setSlice(() => select(state)));
  }, [store]);
  return slice;
}
