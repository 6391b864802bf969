import { beforeEach, describe, expect, it } from "vitest";
import type { LoginView as LoginViewType } from "../../src/views/login/LoginView";
import { deferred, installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { json, serveHttp, type ServiceAnswer, type ServiceRequest } from "../support/fakeService";
import { loadStores, type Stores } from "../support/freshModules";
import { click, enter, find, mount, settle, submit } from "./dom";

let bridge: FakeBridge;
let stores: Stores;
let LoginView: typeof LoginViewType;
let answers: (ServiceAnswer | Promise<ServiceAnswer>)[];
let requests: ServiceRequest[];

beforeEach(async () => {
  localStorage.clear();
  bridge = installFakeBridge();
  answers = [];
  requests = serveHttp(bridge, () => answers.shift() ?? json({ errors: ["unerwartet"] }, 500));
  stores = await loadStores();
  ({ LoginView } = await import("../../src/views/login/LoginView"));
});

const USER = { first_name: "Erika", last_name: "Muster", email: "erika@example.de" };
const ACCEPTED = json({ token: "t-1", user: USER });

async function signIn(email: string, password: string) {
  const view = await mount(<LoginView />);
  await enter(find<HTMLInputElement>(view, "input[type=email]"), email);
  await enter(find<HTMLInputElement>(view, "input[type=password]"), password);
  await submit(find<HTMLFormElement>(view, "form"));
  return view;
}

const errorLine = (view: HTMLElement) => find(view, ".errors").textContent;
const button = (view: HTMLElement) => find<HTMLButtonElement>(view, "button");

it("shows the form with the e-mail field focused", async () => {
  const view = await mount(<LoginView />);
  expect(find(view, ".application > .login > form h1").textContent).toBe("MOVRA");
  const labels = [...view.querySelectorAll("label")].map((label) => label.textContent);
  expect(labels).toEqual(["E-Mail", "Password"]);
  expect(document.activeElement).toBe(find(view, "input[type=email]"));
  expect(find(view, "input[type=email]").getAttribute("autocomplete")).toBe("email");
  expect(find(view, "input[type=password]").getAttribute("autocomplete")).toBe("current-password");
  expect(button(view).textContent).toBe("Login");
  expect(errorLine(view)).toBe("");
});

it("signs in with the fields exactly as typed and keeps the button disabled", async () => {
  answers.push(ACCEPTED);
  const view = await signIn("erika@example.de", "  geheim ");
  await settle();
  expect(requests).toHaveLength(1);
  expect(JSON.parse(requests[0]!.body!)).toEqual({
    auth_token: { email: "erika@example.de", password: "  geheim " },
  });
  expect(stores.sessionStore.getState()).toMatchObject({
    token: "t-1",
    user: { firstName: "Erika", lastName: "Muster", email: "erika@example.de" },
  });
  expect(button(view).disabled).toBe(true);
});

describe("a failed sign-in", () => {
  it.each([
    [
      "the service's messages",
      json({ errors: ["E-Mail oder Passwort falsch", "Konto gesperrt"] }, 401),
      "E-Mail oder Passwort falsch, Konto gesperrt",
    ],
    ["the status text without messages", { status: 503, statusText: "Unavailable" }, "Unavailable"],
    ["a refusal for an answer without a token", json({ user: USER }), "Anmeldung fehlgeschlagen"],
    ["a refusal for an empty token", json({ token: "", user: USER }), "Anmeldung fehlgeschlagen"],
    [
      "its own text for an answer without a user",
      json({ token: "t-2" }),
      "Die Antwort des Dienstes enthält keine Benutzerdaten.",
    ],
  ])("shows %s and lets the user try again", async (_case, answer, shown) => {
    answers.push(answer);
    const view = await signIn("erika@example.de", "falsch");
    await settle();
    expect(errorLine(view)).toBe(shown);
    expect(button(view).disabled).toBe(false);
    expect(find<HTMLInputElement>(view, "input[type=password]").value).toBe("falsch");
    expect(stores.sessionStore.getState().token).toBeNull();
  });

  it("shows the shell's refusal as the only message", async () => {
    bridge.handle("plugin:http|fetch", () => Promise.reject("url not allowed on the configured scope"));
    const view = await signIn("", "");
    await settle();
    expect(errorLine(view)).toBe("url not allowed on the configured scope");
  });
});

it("clears the last messages at once and does not submit twice while a request is under way", async () => {
  answers.push(json({ errors: ["Erster Fehler"] }, 422));
  const view = await signIn("erika@example.de", "eins");
  await settle();
  expect(errorLine(view)).toBe("Erster Fehler");

  const pending = deferred<ServiceAnswer>();
  answers.push(pending.promise);
  await submit(find<HTMLFormElement>(view, "form"));
  await submit(find<HTMLFormElement>(view, "form"));
  await settle();
  expect(errorLine(view)).toBe("");
  expect(button(view).disabled).toBe(true);
  expect(requests).toHaveLength(2);

  pending.resolve(json({ errors: ["Zweiter Fehler"] }, 422));
  await settle();
  expect(errorLine(view)).toBe("Zweiter Fehler");
});

it("opens the registration page through the opener and ignores its failure", async () => {
  bridge.handle("plugin:opener|open_url", () => Promise.reject("no browser"));
  const view = await mount(<LoginView />);
  const link = find<HTMLAnchorElement>(view, "form p:last-child a");
  expect(link.textContent).toBe("Noch nicht registriert? Jetzt kostenlos anmelden");
  expect(link.hasAttribute("href")).toBe(false);
  await click(link);
  await settle();
  expect(bridge.argsOf("plugin:opener|open_url")).toEqual([{ url: "https://www.movra.de/login" }]);
  expect(errorLine(view)).toBe("");
});
