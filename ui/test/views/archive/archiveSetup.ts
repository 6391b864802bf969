import { vi } from "vitest";
import { archiveStore } from "../../../src/stores/archive";
import { channelsStore } from "../../../src/stores/channels";
import type { DownloadItem } from "../../../src/stores/downloadItem";
import { downloadHistoryStore } from "../../../src/stores/downloadHistory";
import { downloadsStore } from "../../../src/stores/downloads";
import { preferencesStore } from "../../../src/stores/preferences";
import { installFakeBridge, type FakeBridge } from "../../support/fakeBridge";

export function download(overrides: Partial<DownloadItem> = {}): DownloadItem {
  return {
    id: 1,
    title: "Tatort",
    url: "https://cdn.example.test/hd.mp4?fdl=true",
    path: "/home/u/Downloads/hd.mp4",
    quality: "hd",
    loadedBytes: 0,
    totalBytes: 0,
    status: "queued",
    speed: 0,
    timeLeft: 0,
    ...overrides,
  };
}

// Every test starts signed out with fresh stores, so nothing reaches the service unless a test
// asks for it; the channel list counts as fresh.
export function resetStores(): FakeBridge {
  localStorage.clear();
  archiveStore.getState().reset();
  archiveStore.setState({ lastUpdate: Date.now() });
  channelsStore.setState({ items: [], lastUpdate: Date.now(), loading: false });
  downloadsStore.setState({ items: [] });
  downloadHistoryStore.setState({ entries: [] });
  preferencesStore.setState({ downloadFolder: "/home/u/Downloads" });
  return installFakeBridge();
}

export function channel(id: number, name: string) {
  const noImage = { id: null, description: null, fallback: false, versions: [] };
  return { id, name, recordable: true, logo: noImage, logoInverted: noImage };
}

// The list measures its hint area through this; tests decide what the element's width is.
export function fakeResizeObserver() {
  let observed: { observer: object; element: Element; notify: () => void }[] = [];
  class FakeResizeObserver {
    private readonly callback: ResizeObserverCallback;
    constructor(callback: ResizeObserverCallback) {
      this.callback = callback;
    }
    observe(element: Element) {
      const notify = () => this.callback([], this as unknown as ResizeObserver);
      observed.push({ observer: this, element, notify });
    }
    unobserve() {}
    disconnect() {
      observed = observed.filter((entry) => entry.observer !== this);
    }
  }
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  return {
    resize(element: Element, width: number) {
      Object.defineProperty(element, "clientWidth", { configurable: true, value: width });
      observed.filter((entry) => entry.element === element).forEach((entry) => entry.notify());
    },
  };
}
