// Reading what a caller needs from a service answer, with an error text that says what was missing.
export function listField(answer: unknown, key: string): unknown[] {
  const value = field(answer, key);
  if (!Array.isArray(value)) throw new TypeError(`Die Antwort des Dienstes enthält keine Liste "${key}".`);
  return value;
}

function field(answer: unknown, key: string): unknown {
  return typeof answer === "object" && answer !== null ? (answer as Record<string, unknown>)[key] : undefined;
}
