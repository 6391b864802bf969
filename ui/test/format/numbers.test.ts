import { describe, expect, it } from "vitest";
import { formatBytes } from "../../src/format/bytes";
import { formatDuration } from "../../src/format/duration";

describe("formatBytes", () => {
  it.each([
    [0, "0 Bytes"],
    [-5, "0 Bytes"],
    [NaN, "0 Bytes"],
    [Infinity, "0 Bytes"],
    [undefined, "0 Bytes"],
    [0.5, "0,5 Bytes"],
    [1, "1 Bytes"],
    [512, "512 Bytes"],
    [1000, "1.000 Bytes"],
    [1024, "1 KB"],
    [1536, "1,5 KB"],
    [1234567, "1,18 MB"],
    [1048575, "1.024 KB"],
    [1048576, "1 MB"],
    [1073741824, "1 GB"],
    [2.5 * 1024 ** 4, "2,5 TB"],
    [5 * 1024 ** 5, "5.120 TB"],
  ])("%s → %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0 Sekunden"],
    [0.4, "0 Sekunden"],
    [-3, "0 Sekunden"],
    [NaN, "0 Sekunden"],
    [1, "1 Sekunde"],
    [45.5, "46 Sekunden"],
    [60, "1 Minute"],
    [90, "1 Minute, 30 Sekunden"],
    [3600, "1 Stunde"],
    [3601, "1 Stunde, 1 Sekunde"],
    [3661, "1 Stunde, 1 Minute"],
    [7322, "2 Stunden, 2 Minuten"],
    [360000, "100 Stunden"],
  ])("%s → %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});
