import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadItem } from "../../src/stores/downloadItem";
import type { Sidebar as SidebarType } from "../../src/views/sidebar/Sidebar";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";
import { loadStores, type Stores } from "../support/freshModules";
import { click, mount, settle } from "./dom";

let bridge: FakeBridge;
let stores: Stores;
let Sidebar: typeof SidebarType;

beforeEach(async () => {
  localStorage.clear();
  bridge = installFakeBridge();
  stores = await loadStores();
  ({ Sidebar } = await import("../../src/views/sidebar/Sidebar"));
});

function item(id: number, status: DownloadItem["status"]): DownloadItem {
  return {
    id,
    title: `Sendung ${id}`,
    url: `https://cdn.example.test/${id}.mp4?fdl=true`,
    path: `/dl/${id}.mp4`,
    quality: "hd",
    loadedBytes: 0,
    totalBytes: 0,
    status,
    speed: 0,
    timeLeft: 0,
  };
}

async function showSidebar(currentView: "archive" | "settings" = "archive") {
  const setCurrentView = vi.fn();
  const view = await mount(<Sidebar currentView={currentView} setCurrentView={setCurrentView} />);
  const entries = [...view.querySelectorAll<HTMLLIElement>("nav.sidebar ul li")];
  return { view, entries, setCurrentView };
}

it("shows the four entries with their icons and tooltips", async () => {
  const { entries } = await showSidebar();
  const shown = entries.map((entry) => {
    const link = entry.querySelector<HTMLAnchorElement>("a.material-icons")!;
    return [entry.className, link.textContent, link.title];
  });
  expect(shown).toEqual([
    ["active", "cloud", "Downloads"],
    ["", "folder", "Downloads-Ordner öffnen"],
    ["", "settings", "Einstellungen"],
    ["logout", "exit_to_app", "Abmelden"],
  ]);
});

it("marks the settings entry while the settings are shown and switches views on click", async () => {
  const { entries, setCurrentView } = await showSidebar("settings");
  expect(entries.map((entry) => entry.className)).toEqual(["", "", "active", "logout"]);
  await click(entries[0]!);
  await click(entries[2]!);
  expect(setCurrentView.mock.calls).toEqual([["archive"], ["settings"]]);
});

it("counts only running downloads in the badge", async () => {
  const { entries } = await showSidebar();
  const badge = () => entries[0]!.querySelector("span")?.textContent;
  expect(badge()).toBeUndefined();
  await settle();
  stores.downloadsStore.getState().add(item(1, "queued"));
  stores.downloadsStore.getState().add(item(2, "paused"));
  await settle();
  expect(badge()).toBeUndefined();
  stores.downloadsStore.getState().add(item(3, "running"));
  stores.downloadsStore.getState().add(item(4, "running"));
  await settle();
  expect(badge()).toBe("2");
});

it("reveals the download folder in the file manager and ignores a failure", async () => {
  stores.preferencesStore.getState().setDownloadFolder("/home/u/Downloads");
  bridge.handle("plugin:opener|reveal_item_in_dir", () => Promise.reject("no such folder"));
  const { entries } = await showSidebar();
  await click(entries[1]!);
  await settle();
  expect(bridge.argsOf("plugin:opener|reveal_item_in_dir")).toEqual([{ paths: ["/home/u/Downloads"] }]);
});

describe("signing out", () => {
  it.each([
    ["Ok", null],
    ["Cancel", "t"],
  ])("after the answer %j leaves the token %j", async (answer, token) => {
    stores.sessionStore.getState().setToken("t", { firstName: "E", lastName: "M", email: "e@x.de" });
    bridge.handle("plugin:dialog|message", () => answer);
    const { entries } = await showSidebar();
    await click(entries[3]!);
    await settle();
    expect(bridge.argsOf("plugin:dialog|message")).toEqual([
      { message: "Bist du sicher?", title: "Abmelden", buttons: "OkCancel" },
    ]);
    expect(stores.sessionStore.getState().token).toBe(token);
  });
});
