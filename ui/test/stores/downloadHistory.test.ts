import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge } from "../support/fakeBridge";
import { loadStores } from "../support/freshModules";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  localStorage.clear();
  installFakeBridge();
});

afterEach(() => {
  vi.useRealTimers();
});

it("moves an entry that is added again to the end with the new date", async () => {
  const { downloadHistoryStore } = await loadStores();
  vi.setSystemTime(Date.UTC(2024, 0, 1, 10));
  downloadHistoryStore.getState().add(1);
  downloadHistoryStore.getState().add(2);
  vi.setSystemTime(Date.UTC(2024, 0, 2, 10));
  downloadHistoryStore.getState().add(1);

  expect(downloadHistoryStore.getState().entries).toEqual([
    { id: 2, date: "2024-01-01T10:00:00.000Z" },
    { id: 1, date: "2024-01-02T10:00:00.000Z" },
  ]);
  expect(downloadHistoryStore.getState().findHistoryEntry(1)?.date).toBe("2024-01-02T10:00:00.000Z");

  downloadHistoryStore.getState().clear();
  expect(JSON.parse(localStorage.getItem("download-history")!)).toEqual({
    state: { entries: [] },
    version: 0,
  });
});
