import type { Broadcast } from "../api/records";

export function matchesSearch(broadcast: Broadcast, query: string): boolean {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return true;
  return [broadcast.title, broadcast.subtitle, broadcast.description].some(
    (text) => typeof text === "string" && text.toLowerCase().includes(wanted),
  );
}
