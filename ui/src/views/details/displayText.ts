// Roles come from the service as they are; a list of names or a number must not break the pane.
export function displayText(value: unknown): string {
  if (value == null) return "";
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(displayText).filter((text) => text !== "").join(", ");
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

// WebKit stops wrapping inside one text node after about 64 K characters, so a long service text
// is drawn as several adjacent text nodes, which wrap and select as one text.
export const TEXT_PIECE_LENGTH = 8192;

export function textPieces(text: string): string[] {
  const pieces: string[] = [];
  let start = 0;
  while (text.length - start > TEXT_PIECE_LENGTH) {
    let end = start + TEXT_PIECE_LENGTH;
    // Never between the two halves of a character outside the basic plane.
    if (/[\uD800-\uDBFF]/.test(text[end - 1]!)) end -= 1;
    pieces.push(text.slice(start, end));
    start = end;
  }
  pieces.push(text.slice(start));
  return pieces;
}
