import type { User } from "../../api/records";
import { isRecord } from "../../stores/persistence";

interface SignIn {
  token: string;
  user: User;
}

// Reads the service's sign-in answer. An answer without a usable token would leave the form
// waiting for a sign-in that never comes, so it counts as a refusal.
export function signInFromAnswer(answer: unknown): SignIn {
  const user = isRecord(answer) ? answer.user : undefined;
  if (!isRecord(user)) throw new Error("Die Antwort des Dienstes enthält keine Benutzerdaten.");
  const token = isRecord(answer) ? answer.token : undefined;
  if (typeof token !== "string" || token === "") throw new Error("Anmeldung fehlgeschlagen");
  return {
    token,
    user: { firstName: text(user.first_name), lastName: text(user.last_name), email: text(user.email) },
  };
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}
