import { useEffect, useRef, useState } from "preact/hooks";
import type { JSX } from "preact";
import { ApiError } from "../../api/apiError";
import { login } from "../../api/serviceClient";
import { serviceOrigin } from "../../api/settings";
import { openUrl } from "../../shell/opener";
import { sessionStore } from "../../stores/session";
import { signInFromAnswer } from "./signInAnswer";

export function LoginView() {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [errors, setErrors] = useState<readonly string[]>([]);
  const emailInput = useRef<HTMLInputElement>(null);
  // The disabled button only takes effect with the next render; this closes the gap for an
  // Enter pressed right after the click.
  const inFlight = useRef(false);

  useEffect(() => emailInput.current?.focus(), []);

  const signIn = async (event: JSX.TargetedSubmitEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (inFlight.current) return;
    inFlight.current = true;
    setSubmitting(true);
    setErrors([]);
    try {
      const { token, user } = signInFromAnswer(await login(email, password));
      // The root replaces this view now; the button stays disabled until it is gone.
      sessionStore.getState().setToken(token, user);
    } catch (error) {
      setErrors(failureMessages(error));
      setSubmitting(false);
      inFlight.current = false;
    }
  };

  const openRegistration = () => {
    openUrl(`${serviceOrigin}/login`).catch(() => undefined);
  };

  return (
    <div class="application">
      <div class="login">
        <form onSubmit={signIn}>
          <h1>MOVRA</h1>
          <p>
            <label>E-Mail</label>
            <input
              ref={emailInput}
              type="email"
              autocomplete="email"
              value={email}
              onInput={(event) => setEmail(event.currentTarget.value)}
            />
          </p>
          <p>
            <label>Password</label>
            <input
              type="password"
              autocomplete="current-password"
              value={password}
              onInput={(event) => setPassword(event.currentTarget.value)}
            />
          </p>
          <p class="errors">{errors.join(", ")}</p>
          <p>
            <button type="submit" disabled={submitting}>
              Login
            </button>
            <a onClick={openRegistration}>Noch nicht registriert? Jetzt kostenlos anmelden</a>
          </p>
        </form>
      </div>
    </div>
  );
}

function failureMessages(error: unknown): readonly string[] {
  if (error instanceof ApiError) return error.errors;
  return [error instanceof Error ? error.message : String(error)];
}
