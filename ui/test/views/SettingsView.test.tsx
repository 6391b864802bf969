import { beforeEach, describe, expect, it, vi } from "vitest";
import type { SettingsView as SettingsViewType } from "../../src/views/settings/SettingsView";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { loadStores, type Stores } from "../support/freshModules";
import { click, enter, find, mount, settle } from "./dom";

let bridge: FakeBridge;
let stores: Stores;
let SettingsView: typeof SettingsViewType;

beforeEach(async () => {
  localStorage.clear();
  bridge = installFakeBridge();
  bridge.handle("plugin:app|version", () => "2.0.0");
  stores = await loadStores();
  ({ SettingsView } = await import("../../src/views/settings/SettingsView"));
});

const preferences = () => stores.preferencesStore.getState();
const storedPreferences = () => JSON.parse(localStorage.getItem("preferences")!).state;

async function showSettings() {
  const view = await mount(<SettingsView />);
  await settle();
  return view;
}

it("shows the groups in order, the quality options and the version", async () => {
  const view = await showSettings();
  expect(find(view, ".settings h1").textContent).toBe("Einstellungen");
  expect([...view.querySelectorAll("legend")].map((legend) => legend.textContent)).toEqual([
    "Downloads",
    "Automatische Downloads und Wiedergabe",
  ]);
  expect([...view.querySelectorAll("option")].map((option) => [option.value, option.textContent])).toEqual([
    ["ad", "AD Hörfilmspur"],
    ["nq", "NQ Normale Qualität"],
    ["hq", "HQ Hohe Qualität"],
    ["hd", "HD High Definition"],
  ]);
  expect(find<HTMLSelectElement>(view, "select").value).toBe("hd");
  expect(find(view, "small").textContent).toBe("Movra Downloader Version: 2.0.0");
});

it("ends the version line after the label when the version cannot be read", async () => {
  bridge.handle("plugin:app|version", () => Promise.reject("no version"));
  const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => undefined);
  const view = await showSettings();
  expect(find(view, "small").textContent).toBe("Movra Downloader Version: ");
  expect(console).toHaveBeenCalledWith("no version");
});

describe("the profile", () => {
  it("shows the signed-in user", async () => {
    stores.sessionStore.getState().setToken("t", { firstName: "Erika", lastName: "Muster", email: "e@x.de" });
    const view = await showSettings();
    expect(find(view, "fieldset legend").textContent).toBe("Profil");
    expect(find(view, "fieldset p").innerHTML).toBe("Name: Erika Muster<br>E-Mail: e@x.de");
  });

  it("is absent with a token but no user", async () => {
    stores.sessionStore.getState().setToken("t");
    const view = await showSettings();
    expect(view.textContent).not.toContain("Profil");
  });
});

describe("the number of parallel downloads", () => {
  it.each([
    ["5", 3],
    ["0", 1],
    ["", 1],
    ["2.5", 3],
    ["2", 2],
  ])("typing %j stores and shows %i", async (typed, stored) => {
    const view = await showSettings();
    const field = find<HTMLInputElement>(view, "input[type=number]");
    expect([field.min, field.max]).toEqual(["1", "3"]);
    await enter(field, typed);
    expect(preferences().parallelDownloads).toBe(stored);
    expect(storedPreferences().parallelDownloads).toBe(stored);
    expect(field.value).toBe(String(stored));
  });

  it("shows the limited value even when the store already held it", async () => {
    preferences().setParallelDownloads(3);
    const view = await showSettings();
    const field = find<HTMLInputElement>(view, "input[type=number]");
    await enter(field, "9");
    expect(field.value).toBe("3");
  });
});

it.each([
  ["Nach Download Aufnahme aus Archiv entfernen", "deleteAfterCompletion"],
  ["Automatische Downloads aktivieren", "enableAutomaticDownloads"],
] as const)("the check box %j switches %s on and off", async (text, preference) => {
  const view = await showSettings();
  const label = [...view.querySelectorAll("label.checkbox")].find((element) => element.textContent === text)!;
  const box = find<HTMLInputElement>(label, "input[type=checkbox]");
  await click(box);
  expect(preferences()[preference]).toBe(true);
  expect(box.checked).toBe(true);
  await click(box);
  expect(preferences()[preference]).toBe(false);
  expect(storedPreferences()[preference]).toBe(false);
});

it("stores the chosen quality", async () => {
  const view = await showSettings();
  await enter(find<HTMLSelectElement>(view, "select"), "nq", "change");
  expect(preferences().preferredQuality).toBe("nq");
});

describe("the folder picker", () => {
  async function pick(answer: string | null) {
    preferences().setDownloadFolder("/home/u/Downloads");
    bridge.handle("plugin:dialog|open", () => answer);
    const view = await showSettings();
    const field = find<HTMLInputElement>(view, "input[type=text]");
    expect(field.readOnly).toBe(true);
    await click(field);
    await settle();
    return field;
  }

  it("opens at the current folder and stores the chosen one", async () => {
    const field = await pick("/srv/filme");
    expect(bridge.argsOf("plugin:dialog|open")).toEqual([
      {
        options: {
          title: "Download-Ordner wählen",
          defaultPath: "/home/u/Downloads",
          directory: true,
          canCreateDirectories: true,
        },
      },
    ]);
    expect(preferences().downloadFolder).toBe("/srv/filme");
    expect(field.value).toBe("/srv/filme");
  });

  it.each([null, ""])("keeps the folder when the dialog answers %j", async (answer) => {
    await pick(answer);
    expect(preferences().downloadFolder).toBe("/home/u/Downloads");
  });

  it("is not opened by its label", async () => {
    const view = await showSettings();
    const label = [...view.querySelectorAll("label")].find(
      (element) => element.textContent === "Wähle den gewünschten Download-Ordner",
    )!;
    await click(label);
    expect(bridge.argsOf("plugin:dialog|open")).toEqual([]);
  });
});
