import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../../../src/downloads/queue", () => ({
  addDownload: vi.fn(async () => undefined),
  startItem: vi.fn(async () => undefined),
  pauseItem: vi.fn(async () => undefined),
  cancelItem: vi.fn(async () => undefined),
}));

import { addDownload, cancelItem, pauseItem, startItem } from "../../../src/downloads/queue";
import { toBroadcast } from "../../../src/api/mapping";
import type { Broadcast } from "../../../src/api/records";
import { formatDateTime } from "../../../src/format/dateTime";
import { archiveStore } from "../../../src/stores/archive";
import { channelsStore } from "../../../src/stores/channels";
import { downloadHistoryStore } from "../../../src/stores/downloadHistory";
import { newDownloadItem } from "../../../src/stores/downloadItem";
import { downloadsStore } from "../../../src/stores/downloads";
import { preferencesStore } from "../../../src/stores/preferences";
import { RecordedArchiveItem } from "../../../src/views/archive/RecordedArchiveItem";
import { ScheduledArchiveItem } from "../../../src/views/archive/ScheduledArchiveItem";
import { downloadInfo } from "../../../src/views/archive/infoLine";
import type { FakeBridge } from "../../support/fakeBridge";
import { broadcast, recordingFile } from "../../support/records";
import { click, find, mount, settle, unmount } from "../dom";
import { act } from "preact/test-utils";
import { channel, download, fakeResizeObserver, resetStores } from "./archiveSetup";

let bridge: FakeBridge;
let resize: ReturnType<typeof fakeResizeObserver>["resize"];

beforeEach(() => {
  bridge = resetStores();
  resize = fakeResizeObserver().resize;
  channelsStore.setState({ items: [channel(7, "Das Erste"), channel(8, "")] });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const startsAt = "2024-03-05T20:15:00Z";
const recording = broadcast({
  id: 1,
  title: "Tatort",
  subtitle: "Der Fall",
  channelID: 7,
  startsAt,
  files: [recordingFile("hd"), recordingFile("nq")],
});

function mountRecorded(item: Broadcast = recording, onClick = () => {}) {
  return mount(
    <ul>
      <RecordedArchiveItem item={item} selected={false} onClick={onClick} />
    </ul>,
  );
}

const info = (root: HTMLElement) => find(root, "small").textContent;

describe("info line", () => {
  it.each([
    ["queued", download({ status: "queued", loadedBytes: 10, totalBytes: 20 }), "In Warteschlange"],
    [
      "paused",
      download({ status: "paused", loadedBytes: 1536, totalBytes: 1048576, speed: 9 }),
      "Pausiert • 1,5 KB / 1 MB",
    ],
    [
      "running",
      download({
        status: "running",
        quality: "hq",
        loadedBytes: 1024,
        totalBytes: 2048,
        speed: 512,
        timeLeft: 90,
      }),
      "HQ • 1 KB / 2 KB • 512 Bytes/s • 1 Minute, 30 Sekunden",
    ],
    [
      "running without a time left",
      download({ status: "running", quality: "hd", loadedBytes: 0, totalBytes: 0, speed: 0, timeLeft: 0 }),
      "HD • 0 Bytes / unbekannt • 0 Bytes/s",
    ],
    [
      "paused whose total is not known yet",
      download({ status: "paused", loadedBytes: 43390812, totalBytes: 0 }),
      "Pausiert • 41,38 MB / unbekannt",
    ],
    [
      "failed",
      download({ status: "paused", loadedBytes: 2097152, totalBytes: 8388608, error: "Verbindung unterbrochen" }),
      "Pausiert • Verbindung unterbrochen • 2 MB / 8 MB",
    ],
  ])("of a %s download", (_case, item, expected) => {
    expect(downloadInfo(item)).toBe(expected);
  });

  const when = formatDateTime(startsAt);
  it.each([
    ["a named channel", 7, `Das Erste • ${when}`, `Das Erste • ${when}`],
    ["an unnamed channel", 8, ` • ${when}`, when],
    ["an unknown channel", 99, when, when],
  ])("names %s on recorded and scheduled items", async (_case, channelID, recorded, scheduled) => {
    const item = { ...recording, channelID };
    expect(info(await mountRecorded(item))).toBe(recorded);
    await unmount();
    const root = await mount(
      <ul>
        <ScheduledArchiveItem item={{ ...item, recorded: false }} selected={false} onClick={() => {}} />
      </ul>,
    );
    expect(info(root)).toBe(scheduled);
  });

  // A narrow list may only break a failed download's line between the reason and the counts, so
  // that neither is cut; the line's text is the same.
  it("of a failed download breaks only between its parts", async () => {
    downloadsStore.setState({
      items: [download({ status: "paused", loadedBytes: 2097152, totalBytes: 8388608, error: "Server antwortet mit HTTP 404" })],
    });
    const root = await mountRecorded();

    const parts = [...root.querySelectorAll("small .info-parts > .info-part")].map((part) => part.textContent);
    expect(parts).toEqual(["Pausiert •", "Server antwortet mit HTTP 404 •", "2 MB / 8 MB"]);
    expect(info(root)).toBe("Pausiert • Server antwortet mit HTTP 404 • 2 MB / 8 MB");

    await act(() => void downloadsStore.getState().update(1, { status: "running", error: undefined }));
    expect(root.querySelector("small .info-parts")).toBeNull();
  });

  it("begins with the download date once downloaded, unless it is listed again", async () => {
    const date = "2024-03-06T08:00:00.000Z";
    downloadHistoryStore.setState({ entries: [{ id: 1, date }] });
    const root = await mountRecorded();
    expect(find(root, "small b").textContent).toBe("Heruntergeladen");
    expect(info(root)).toBe(
      `Heruntergeladen am ${formatDateTime(date)} • Das Erste • ${formatDateTime(startsAt)}`,
    );

    await act(() => downloadsStore.getState().add(download({ status: "queued" })));
    expect(info(root)).toBe("In Warteschlange");
    expect(root.querySelector("small b")).toBeNull();
  });
});

describe("download display", () => {
  it.each([
    ["nothing known yet", 0, 0, "0", "1", "–"],
    ["bytes on disk but no total yet", 43390812, 0, "0", "1", "–"],
    ["half", 50, 100, "50", "100", "50%"],
    ["rounded half up", 1, 8, "1", "8", "13%"],
    ["more loaded than announced", 150, 100, "150", "100", "100%"],
  ])("shows %s", async (_case, loadedBytes, totalBytes, value, max, percent) => {
    downloadsStore.setState({ items: [download({ status: "running", loadedBytes, totalBytes })] });
    const root = await mountRecorded();
    const progress = find<HTMLProgressElement>(root, ".archive-item-download progress");
    expect(progress.getAttribute("max")).toBe(max);
    expect(progress.getAttribute("value")).toBe(value);
    expect(find(root, ".archive-item-download div").textContent).toBe(percent);
    expect(root.querySelector(".archive-item-buttons-row")).toBeNull();
  });

  it("pauses a running download, resumes a waiting one and stops either", async () => {
    const running = download({ status: "running" });
    downloadsStore.setState({ items: [running] });
    const root = await mountRecorded();
    expect(find(root, "button.pause").title).toBe("Pausieren");
    await click(find(root, "button.pause"));
    expect(pauseItem).toHaveBeenCalledWith(running);

    const paused = { ...running, status: "paused" as const };
    await act(() => void downloadsStore.setState({ items: [paused] }));
    expect(root.querySelector("button.pause")).toBeNull();
    expect(find(root, "button.play").title).toBe("Fortsetzen");
    await click(find(root, "button.play"));
    expect(startItem).toHaveBeenCalledWith(paused);

    expect(find(root, "button.stop").title).toBe("Stop");
    await click(find(root, "button.stop"));
    expect(cancelItem).toHaveBeenCalledWith(paused);
  });

  it("gives way to the quality buttons when the download leaves the list", async () => {
    downloadsStore.setState({ items: [download()] });
    const root = await mountRecorded();
    await act(() => downloadsStore.getState().remove(1));
    expect(root.querySelector(".archive-item-download")).toBeNull();
    expect(root.querySelectorAll(".archive-item-buttons li")).toHaveLength(2);
  });
});

describe("quality buttons", () => {
  const buttons = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>(".archive-item-buttons li")];
  const hint = (root: HTMLElement) => root.querySelector(".archive-item-buttons-label span");
  const hover = (element: HTMLElement, type: "mouseenter" | "mouseleave") =>
    act(() => void element.dispatchEvent(new MouseEvent(type)));

  it("offers one button per file in the record's order, and none without files", async () => {
    const root = await mountRecorded();
    expect(buttons(root).map((button) => [button.textContent, button.title])).toEqual([
      ["HD", "HD"],
      ["NQ", "NQ"],
    ]);
    await unmount();
    const empty = await mountRecorded({ ...recording, files: [] });
    expect(empty.querySelector(".archive-item-buttons-row")).toBeNull();
  });

  it("shows a service record with a file that lacks its quality, with the buttons of the others", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const sent = { id: 1, title: "Tatort", starts_at: startsAt, ends_at: startsAt, recorded: true };
    const files = [{ file: "https://cdn.test/x.mp4", quality_description: "X" }, recordingFile("hq")];
    const root = await mountRecorded(toBroadcast({ ...sent, files }));

    expect(root.querySelector(".render-error")).toBeNull();
    expect(find(root, "b").textContent).toBe("Tatort");
    expect(buttons(root).map((button) => button.textContent)).toEqual(["HQ"]);
  });

  it("adds a download of the clicked file into the download folder", async () => {
    const root = await mountRecorded();
    await click(buttons(root)[1]!);
    expect(addDownload).toHaveBeenCalledWith(recording, recording.files[1], "/home/u/Downloads");
  });

  it.each([
    [
      "no download folder is set",
      "",
      recording.files[0]!,
      "Es ist kein Download-Ordner gewählt. Bitte wähle in den Einstellungen einen Download-Ordner.",
    ],
    [
      "the file name is refused",
      "/home/u/Downloads",
      { ...recording.files[0]!, file: "https://cdn.test/CON.mp4" },
      "Diese Aufnahme kann nicht heruntergeladen werden, weil ihr Dateiname nicht zulässig ist.",
    ],
    [
      "the path join is refused",
      "/home/u/Downloads",
      recording.files[0]!,
      "Der Download konnte nicht hinzugefügt werden.",
    ],
  ])("tells the user when %s", async (_case, folder, file, message) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    preferencesStore.setState({ downloadFolder: folder });
    bridge.handle("plugin:path|join", () => Promise.reject("refused"));
    bridge.handle("plugin:dialog|message", () => "Ok");
    vi.mocked(addDownload).mockImplementationOnce(async (b, f, d) => {
      await newDownloadItem(b, f, d);
      return undefined;
    });
    const root = await mountRecorded({ ...recording, files: [file] });

    await click(buttons(root)[0]!);
    await settle();

    expect(bridge.argsOf("plugin:dialog|message")).toEqual([{ message, title: "Download", kind: "warning" }]);
  });

  it("hints the hovered quality only while the label area is wide enough", async () => {
    const root = await mountRecorded();
    const label = find(root, ".archive-item-buttons-label");
    expect(hint(root)).toBeNull();

    await act(() => resize(label, 189));
    await hover(buttons(root)[1]!, "mouseenter");
    expect(hint(root)?.textContent).toBe("Download in NQ-Qualität");
    expect(hint(root)?.classList.contains("visible")).toBe(false);

    await act(() => resize(label, 190));
    expect(hint(root)?.classList.contains("visible")).toBe(true);

    await hover(buttons(root)[1]!, "mouseleave");
    expect(hint(root)?.textContent).toBe("Download in NQ-Qualität");
    expect(hint(root)?.classList.contains("visible")).toBe(false);
  });
});

describe("delete", () => {
  function answer(button: string) {
    bridge.handle("plugin:dialog|message", () => button);
  }
  const refuse = () => {
    throw "dialog unavailable";
  };

  it.each([
    ["a recording with a download", true, true],
    ["a scheduled broadcast", false, false],
  ])("asks first, then deletes %s", async (_case, recorded, cancelsDownload) => {
    const listed = download({ status: "running" });
    downloadsStore.setState({ items: [listed] });
    const item = { ...recording, recorded };
    archiveStore.setState({ items: [item] });
    answer("Ok");
    const Item = recorded ? RecordedArchiveItem : ScheduledArchiveItem;
    const root = await mount(
      <ul>
        <Item item={item} selected onClick={() => {}} />
      </ul>,
    );

    await click(find(root, ".delete"));
    await settle();

    expect(bridge.argsOf("plugin:dialog|message")).toEqual([
      { message: "Bist du sicher?", title: "Aus dem Archiv löschen", buttons: "OkCancel" },
    ]);
    expect(archiveStore.getState().items).toEqual([]);
    expect(vi.mocked(cancelItem).mock.calls).toEqual(cancelsDownload ? [[listed]] : []);
  });

  it.each([
    ["declined", () => "Cancel"],
    ["dismissed", () => null],
    ["failed", refuse],
  ])("deletes nothing when the confirmation is %s", async (_case, dialog) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    downloadsStore.setState({ items: [download()] });
    archiveStore.setState({ items: [recording] });
    bridge.handle("plugin:dialog|message", dialog);
    const root = await mountRecorded();

    await click(find(root, ".delete"));
    await settle();

    expect(archiveStore.getState().items).toEqual([recording]);
    expect(cancelItem).not.toHaveBeenCalled();
  });
});
