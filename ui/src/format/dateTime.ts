// Dates and times as shown in German, in the machine's time zone. A text that does not read as a
// date-time shows as nothing rather than as "NaN".

export function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

export function formatDate(text: string): string {
  const date = readDate(text);
  return date ? `${pad2(date.getDate())}.${pad2(date.getMonth() + 1)}.${date.getFullYear()}` : "";
}

export function formatTime(text: string): string {
  const date = readDate(text);
  return date ? `${pad2(date.getHours())}:${pad2(date.getMinutes())}` : "";
}

export function formatDateTime(text: string): string {
  return readDate(text) ? `${formatDate(text)} - ${formatTime(text)}` : "";
}

function readDate(text: string): Date | undefined {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? undefined : date;
}
