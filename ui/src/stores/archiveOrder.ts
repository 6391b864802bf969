import type { Broadcast } from "../api/records";

export function recordedNewestFirst(broadcasts: readonly Broadcast[]): Broadcast[] {
  return broadcasts.filter((broadcast) => broadcast.recorded).sort((a, b) => byStart(b, a));
}

export function scheduledOldestFirst(broadcasts: readonly Broadcast[]): Broadcast[] {
  return broadcasts.filter((broadcast) => !broadcast.recorded).sort(byStart);
}

// An unreadable start time compares equal to everything, so it keeps its place in the list.
function byStart(a: Broadcast, b: Broadcast): number {
  return Date.parse(a.startsAt) - Date.parse(b.startsAt) || 0;
}
