import { useEffect, useReducer, useRef } from "preact/hooks";
import type { StoreApi } from "zustand/vanilla";

// Reads a slice of a store and re-renders the component when that slice changes. The slice is read
// on every render, so a selector that depends on props (a list row now showing another record)
// is followed from that render on, not from the next change of the store.
export function useStore<State, Slice>(store: StoreApi<State>, select: (state: State) => Slice): Slice {
  const slice = select(store.getState());
  const latest = useRef({ select, slice });
  latest.current = { select, slice };
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  useEffect(() => {
    const follow = (state: State) => {
      if (!Object.is(latest.current.select(state), latest.current.slice)) redraw(undefined);
    };
    follow(store.getState());
    return store.subscribe(follow);
  }, [store]);
  return slice;
}
