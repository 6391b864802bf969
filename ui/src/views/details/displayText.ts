// Roles come from the service as they are; a list of names or a number must not break the pane.
export function displayText(value: unknown): string {
  if (value == null) return "";
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(displayText).filter((text) => text !== "").join(", ");
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}
