import type { Broadcast } from "../api/records";

export function recordedNewestFirst(broadcasts: readonly Broadcast[]): Broadcast[] {
  return byStart(broadcasts.filter((broadcast) => broadcast.recorded), -1);
}

export function scheduledOldestFirst(broadcasts: readonly Broadcast[]): Broadcast[] {
  return byStart(broadcasts.filter((broadcast) => !broadcast.recorded), 1);
}

// Each start time is read once, not at every comparison: a list of thousands takes some hundred
// thousand comparisons. An unreadable start time compares equal to everything, so it keeps its
// place in the list.
function byStart(broadcasts: Broadcast[], direction: 1 | -1): Broadcast[] {
  const starts = broadcasts.map((broadcast) => Date.parse(broadcast.startsAt));
  const order = broadcasts.map((_, index) => index);
  order.sort((a, b) => direction * (starts[a] - starts[b]) || 0);
  return order.map((index) => broadcasts[index]);
}
