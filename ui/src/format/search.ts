import type { Broadcast } from "../api/records";

export function matchesSearch(broadcast: Broadcast, query: string): boolean {
  return matchesQuery(searchableTexts(broadcast), searchQuery(query));
}

// The parts below let a list lower-case its records' texts once, not once per keystroke.
export function searchQuery(query: string): string {
  return query.trim().toLowerCase();
}

export function searchableTexts(broadcast: Broadcast): string[] {
  return [broadcast.title, broadcast.subtitle, broadcast.description]
    .filter((text) => typeof text === "string")
    .map((text) => text.toLowerCase());
}

export function matchesQuery(texts: readonly string[], wanted: string): boolean {
  return wanted === "" || texts.some((text) => text.includes(wanted));
}
