import type { Broadcast } from "../api/records";

export function seriesLabel(broadcast: Broadcast): string {
  const parts: string[] = [];
  if (isSet(broadcast.seriesSeason)) parts.push(`Staffel ${broadcast.seriesSeason}`);
  if (isSet(broadcast.seriesNumber)) parts.push(`Episode ${broadcast.seriesNumber}`);
  return parts.join(" - ");
}

export function originLabel(broadcast: Broadcast): string {
  const parts: string[] = [];
  if (isSet(broadcast.country)) parts.push(broadcast.country);
  if (isSet(broadcast.productionYear)) parts.push(`(${broadcast.productionYear})`);
  return parts.join(" ");
}

function isSet<T>(value: T | null | undefined): value is T {
  return value != null && value !== 0 && value !== "";
}
