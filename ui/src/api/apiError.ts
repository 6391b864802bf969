// A service answer with a status outside 200-299.
export class ApiError extends Error {
  readonly status: number;
  readonly errors: readonly string[];

  constructor(status: number, errors: readonly string[]) {
    super(errors.join(", "));
    this.name = "ApiError";
    this.status = status;
    this.errors = errors;
  }

  get unauthorized(): boolean {
    return this.status === 401;
  }

  static fromAnswer(status: number, statusText: string, body: unknown): ApiError {
    const fallback = statusText || `HTTP ${status}`;
    return new ApiError(status, serviceErrors(body) ?? [fallback]);
  }
}

// The service sends a list of message texts; anything else it might send still has to become
// texts that a view can show.
function serviceErrors(body: unknown): string[] | undefined {
  if (typeof body !== "object" || body === null || !("errors" in body)) return undefined;
  const errors: unknown = body.errors;
  if (!errors) return undefined;
  if (Array.isArray(errors)) return errors.map(errorText);
  if (typeof errors === "object") return Object.values(errors).flat().map(errorText);
  return [errorText(errors)];
}

function errorText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value);
}
