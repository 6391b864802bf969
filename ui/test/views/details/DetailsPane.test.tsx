import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../../src/api/serviceClient", () => ({ getBroadcast: vi.fn() }));

import { ApiError } from "../../../src/api/apiError";
import type { Broadcast } from "../../../src/api/records";
import { getBroadcast } from "../../../src/api/serviceClient";
import { serviceOrigin } from "../../../src/api/settings";
import { formatDate, formatTime } from "../../../src/format/dateTime";
import { archiveStore } from "../../../src/stores/archive";
import { channelsStore } from "../../../src/stores/channels";
import { preferencesStore } from "../../../src/stores/preferences";
import { sessionStore } from "../../../src/stores/session";
import { DetailsPane } from "../../../src/views/details/DetailsPane";
import { TEXT_PIECE_LENGTH } from "../../../src/views/details/displayText";
import { deferred, installFakeBridge, type FakeBridge } from "../../support/fakeBridge";
import { broadcast, recordingFile } from "../../support/records";
import { click, find, mount, settle, unmount } from "../dom";

// The service's form of a record, as getBroadcast answers it.
function answerFor(record: Partial<Broadcast> & { id: number; title: string }) {
  return {
    broadcast: {
      ...record,
      starts_at: record.startsAt ?? "2024-03-05T20:15:00Z",
      ends_at: record.endsAt ?? "2024-03-05T21:45:00Z",
      channel_id: record.channelID,
    },
  };
}

let bridge: FakeBridge;
let answers: Map<number, ReturnType<typeof deferred<unknown>>>;

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge();
  answers = new Map();
  vi.mocked(getBroadcast).mockImplementation((id) => {
    const answer = deferred<unknown>();
    answers.set(id, answer);
    return answer.promise;
  });
  archiveStore.getState().reset();
  channelsStore.setState({ items: [], lastUpdate: Date.now(), loading: false });
  sessionStore.setState({ token: "t" });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const first = broadcast({ id: 1, title: "Tatort", recorded: true });
const second = broadcast({ id: 2, title: "Polizeiruf", recorded: true });

function select(id: number | null) {
  return act(() => archiveStore.getState().setSelected(id));
}

async function mountPane(items: Broadcast[], selectedID: number | null) {
  archiveStore.setState({ items, selectedID });
  return mount(<DetailsPane />);
}

const heading = (root: HTMLElement) => root.querySelector(".details-header-text h2")?.textContent;

describe("fetching the selected broadcast", () => {
  it.each([
    ["nothing is selected", null],
    ["the selected broadcast is no longer listed", 9],
  ])("leaves the pane empty when %s", async (_case, selectedID) => {
    const root = await mountPane([first], selectedID);
    expect(find(root, ".details").childElementCount).toBe(0);
    expect(getBroadcast).not.toHaveBeenCalled();
  });

  it("shows the listed record at once and the fetched one when it arrives", async () => {
    const root = await mountPane([first], 1);
    expect(heading(root)).toBe("Tatort");

    answers.get(1)!.resolve(answerFor({ id: 1, title: "Tatort", subtitle: "Im Schatten" }));
    await settle();
    expect(heading(root)).toBe("Tatort, Im Schatten");

    await act(() => archiveStore.setState({ items: [{ ...first, title: "Neu geladen" }] }));
    expect(heading(root)).toBe("Tatort, Im Schatten");
    expect(getBroadcast).toHaveBeenCalledTimes(1);
  });

  it("never shows an answer for an earlier selection, whatever the order of the answers", async () => {
    const root = await mountPane([first, second], 1);
    await select(2);
    expect(heading(root)).toBe("Polizeiruf");

    answers.get(2)!.resolve(answerFor({ id: 2, title: "Polizeiruf 110" }));
    await settle();
    answers.get(1)!.resolve(answerFor({ id: 1, title: "Tatort (spät)" }));
    await settle();
    expect(heading(root)).toBe("Polizeiruf 110");

    await select(1);
    expect(heading(root)).toBe("Tatort");
    expect(getBroadcast).toHaveBeenLastCalledWith(1);
  });

  it("drops an answer that arrives after the pane was removed", async () => {
    await mountPane([first], 1);
    await unmount();
    answers.get(1)!.reject(new ApiError(401, ["abgelaufen"]));
    await settle();
    expect(sessionStore.getState().token).toBe("t");
  });

  it.each([
    ["a 401 signs the user out", new ApiError(401, ["abgelaufen"]), null],
    ["another failure keeps the listed record", new ApiError(503, ["Wartung"]), "t"],
    ["an answer without a broadcast keeps the listed record", undefined, "t"],
  ])("%s", async (_case, error, token) => {
    const root = await mountPane([first], 1);
    if (error) answers.get(1)!.reject(error);
    else answers.get(1)!.resolve({ something: "else" });
    await settle();
    expect(sessionStore.getState().token).toBe(token);
    expect(heading(root)).toBe("Tatort");
  });
});

describe("header and body", () => {
  const rich = broadcast({
    id: 1,
    title: "Tatort",
    subtitle: "Der Fall",
    startsAt: "2024-03-05T20:15:00Z",
    endsAt: "2024-03-05T21:45:00Z",
    duration: 90,
    channelID: 7,
    genre: { name: "Krimi" },
    country: "D",
    productionYear: 2023,
    seriesSeason: 2,
    seriesNumber: 5,
    description: "Ein Fall für zwei.",
    roles: [
      { role: "Regie", people: "A. Berg" },
      { role: "Darsteller", people: ["C. Dorn", "E. Falk"] as never },
      { role: "Folge", people: 12 as never },
    ],
  });

  it("shows what the record says", async () => {
    channelsStore.setState({
      items: [
        {
          id: 7,
          name: "Das Erste",
          recordable: true,
          logo: {
            id: null,
            description: null,
            fallback: false,
            versions: [
              { width: 64, url: "https://img.example.test/l64.png" },
              { width: 30, url: "https://img.example.test/l30.png" },
            ],
          },
          logoInverted: { id: null, description: null, fallback: false, versions: [] },
        },
      ],
    });
    const root = await mountPane([rich], 1);
    const text = find(root, ".details-header-text");
    const logo = find<HTMLImageElement>(root, ".details-header-channel img");

    expect([logo.getAttribute("src"), logo.alt]).toEqual(["https://img.example.test/l30.png", "Das Erste"]);
    expect(text.firstElementChild?.textContent).toBe("Tatort, Der Fall");
    expect(text.textContent).toContain(`Sendung vom ${formatDate(rich.startsAt)}`);
    expect(find(text, "p").innerHTML).toBe(
      `${formatTime(rich.startsAt)} - ${formatTime(rich.endsAt)}, 90 Minuten` +
        "<br>Krimi, D (2023), Staffel 2 - Episode 5",
    );
    expect([...text.querySelectorAll(".details-header-text-roles li")].map((li) => li.textContent)).toEqual([
      "Regie: A. Berg",
      "Darsteller: C. Dorn, E. Falk",
      "Folge: 12",
    ]);
    expect(find(root, ".details-body").textContent).toBe("Ein Fall für zwei.");
  });

  it.each([
    ["no roles", { roles: null, description: null }],
    ["an empty role list", { roles: [], description: "" }],
  ])("leaves out what a sparse record lacks: %s", async (_case, sparse) => {
    const root = await mountPane([broadcast({ id: 1, duration: 45, channelID: 99, ...sparse })], 1);
    expect(find(root, ".details-header-channel").childElementCount).toBe(0);
    expect(find(root, ".details-header-text p").innerHTML).toMatch(/, 45 Minuten<br>$/);
    expect(root.querySelector(".details-header-text-roles")).toBeNull();
    expect(find(root, ".details-body").textContent).toBe("Keine Beschreibung verfügbar");
  });

  it("draws texts of 100 KB without a space in pieces that WebKit still wraps, losing nothing", async () => {
    // The emoji straddles the first piece's end.
    const long = "x".repeat(TEXT_PIECE_LENGTH - 1) + "😀" + "y".repeat(100 * 1024);
    const record = broadcast({
      id: 1,
      title: long,
      subtitle: long,
      description: long,
      roles: [{ role: "Regie", people: long }],
    });
    const root = await mountPane([record], 1);

    for (const selector of ["h2", ".details-header-text-roles li", ".details-body"]) {
      const element = find(root, `.details-wrapper ${selector}`);
      const nodes: Text[] = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      while (walker.nextNode()) nodes.push(walker.currentNode as Text);
      expect(Math.max(...nodes.map((node) => node.data.length))).toBeLessThanOrEqual(TEXT_PIECE_LENGTH);
      expect(nodes.every((node) => !/^[\uDC00-\uDFFF]/.test(node.data))).toBe(true);
      expect(element.textContent).toContain(long);
    }
    expect(find(root, "h2").textContent).toBe(`${long}, ${long}`);
  });

  it("shows a channel logo without versions as its name", async () => {
    const noImage = { id: null, description: null, fallback: false, versions: [] };
    const arte = { id: 7, name: "arte", recordable: true, logo: noImage, logoInverted: noImage };
    channelsStore.setState({ items: [arte] });
    const root = await mountPane([broadcast({ id: 1, channelID: 7 })], 1);
    const logo = find<HTMLImageElement>(root, ".details-header-channel img");
    expect([logo.hasAttribute("src"), logo.alt]).toEqual([false, "arte"]);
  });

  it("keeps a record it cannot draw inside the pane, and draws the next one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const broken = broadcast({ id: 1, roles: [null as never] });
    const root = await mountPane([broken, second], 1);
    expect(find(root, ".details").textContent).toBe("Die Details konnten nicht angezeigt werden.");

    await select(2);
    expect(heading(root)).toBe("Polizeiruf");
  });
});

describe("actions", () => {
  const buttons = (root: HTMLElement) =>
    [...root.querySelectorAll<HTMLButtonElement>(".details-header-actions button")].map((b) => b.textContent);

  it("offers playback after the listed record, even when the fetched one disagrees", async () => {
    const scheduled = broadcast({ id: 1, recorded: false });
    const root = await mountPane([scheduled], 1);
    answers.get(1)!.resolve(answerFor({ id: 1, title: "Tatort", recorded: true }));
    await settle();
    expect(buttons(root)).toEqual(["Alle Details anzeigen"]);

    await act(() => archiveStore.setState({ items: [{ ...scheduled, recorded: true }] }));
    expect(buttons(root)).toEqual(["Wiedergabe starten", "Alle Details anzeigen"]);
  });

  it("plays the listed record's file in the preferred quality and opens the listed id's page", async () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (X11; Linux x86_64)");
    bridge.handle("open_linux_playback", () => null);
    bridge.handle("plugin:opener|open_url", () => null);
    preferencesStore.setState({ preferredQuality: "hq" });
    const hq = recordingFile("hq", "https://cdn.example.test/5.mp4");
    const root = await mountPane([broadcast({ id: 5, files: [recordingFile("hd"), hq] })], 5);
    const fetchedFile = recordingFile("hq", "https://other.test/6.mp4");
    answers.get(5)!.resolve(answerFor({ id: 6, title: "x", files: [fetchedFile] }));
    await settle();

    const [play, details] = root.querySelectorAll<HTMLButtonElement>(".details-header-actions button");
    await click(play!);
    await click(details!);
    await settle();

    expect(bridge.argsOf("open_linux_playback")).toEqual([{ url: "https://cdn.example.test/5.mp4" }]);
    expect(bridge.argsOf("plugin:opener|open_url")).toEqual([{ url: `${serviceOrigin}/tv-sendungen/5` }]);
  });
});

describe("background", () => {
  const image = (fallback: boolean, ...urls: [number, string][]) => ({
    id: 1,
    description: null,
    fallback,
    versions: urls.map(([width, url]) => ({ width, url })),
  });

  it.each([
    [
      "the version for an unmeasured band",
      image(false, [1000, "https://img.test/w.jpg"], [250, "https://img.test/n.jpg"]),
      'url("https://img.test/n.jpg")',
      "false",
    ],
    [
      "a fallback picture",
      image(true, [300, "https://img.test/f.jpg"]),
      'url("https://img.test/f.jpg")',
      "true",
    ],
    ["no picture without versions", image(false), "", "false"],
    ["no picture from a local file", image(false, [300, "file:///etc/x.jpg"]), "", "false"],
  ])("shows %s", async (_case, picture, backgroundImage, fallback) => {
    const root = await mountPane([broadcast({ id: 1, image: picture })], 1);
    const band = find(root, ".details-background");
    expect(band.style.backgroundImage).toBe(backgroundImage);
    expect(band.dataset.fallback).toBe(fallback);
  });

  it("shifts the picture by 0.3 of the scroll offset, once per frame", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const root = await mountPane([first, second], 1);
    const pane = find(root, ".details");
    const band = find(root, ".details-background");

    pane.scrollTop = 100;
    for (let i = 0; i < 3; i++) pane.dispatchEvent(new Event("scroll"));
    expect(frames).toHaveLength(1);
    frames.shift()!(0);
    expect(band.style.transform).toBe("translateY(30px)");

    await select(2);
    expect(band.style.transform).toBe("translateY(30px)");
    pane.scrollTop = 200;
    pane.dispatchEvent(new Event("scroll"));
    expect(frames).toHaveLength(1);
    frames.shift()!(0);
    expect(band.style.transform).toBe("translateY(60px)");
  });
});
