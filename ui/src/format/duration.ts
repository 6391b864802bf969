const UNITS = [
  { seconds: 3600, one: "Stunde", many: "Stunden" },
  { seconds: 60, one: "Minute", many: "Minuten" },
  { seconds: 1, one: "Sekunde", many: "Sekunden" },
];

// The two largest non-zero units are precise enough for a time left, and shorter to read.
export function formatDuration(seconds: number): string {
  let rest = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  const parts: string[] = [];
  for (const unit of UNITS) {
    const count = Math.floor(rest / unit.seconds);
    rest %= unit.seconds;
    if (count > 0) parts.push(`${count} ${count === 1 ? unit.one : unit.many}`);
    if (parts.length === 2) break;
  }
  return parts.length > 0 ? parts.join(", ") : "0 Sekunden";
}
