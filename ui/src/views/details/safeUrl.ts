// Service data decides these addresses; anything but a web address could start a local program
// through a player or reach files through the style sheet.
export function isHttpUrl(text: unknown): text is string {
  if (typeof text !== "string") return false;
  try {
    const { protocol } = new URL(text);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

// Quotes, backslashes and control characters would end the CSS string early and let the rest
// of the address be read as further declarations.
export function cssUrl(text: unknown): string | undefined {
  if (!isHttpUrl(text)) return undefined;
  const escaped = text.replace(
    /[\\"'\u0000-\u001f\u007f]/g,
    (char) => `\\${char.charCodeAt(0).toString(16)} `,
  );
  return `url("${escaped}")`;
}
