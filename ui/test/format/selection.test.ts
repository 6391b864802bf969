import { describe, expect, it } from "vitest";
import type { Image } from "../../src/api/records";
import { pickImageVersion } from "../../src/format/imageVersion";
import { isReadyForAutoDownload, pickFile } from "../../src/format/recordingFile";
import { broadcast, recordingFile } from "../support/records";

describe("pickFile", () => {
  const first = recordingFile("hq", "first");
  const second = recordingFile("hq", "second");

  it.each([
    [["hd", "hq", "ad"], "hq", "hq"],
    [["hd", "hq", "ad"], "nq", "ad"],
    [["hd", "hq", "ad"], "hd", "hd"],
    [["hd"], "hq", undefined],
    [["ad", "nq"], "hd", "nq"],
    [["uhd", "hd"], "hq", "uhd"],
    [["uhd", "ad"], "nq", "ad"],
    [["uhd", "ad"], "xx", "uhd"],
    [[], "hd", undefined],
  ])("files %j with preference %s give %s", (qualities, preferred, expected) => {
    const files = qualities.map((quality) => recordingFile(quality));
    expect(pickFile(broadcast({ files }), preferred)?.quality).toBe(expected);
  });

  it("takes the file the service lists first among equal codes, without reordering the broadcast", () => {
    const files = [recordingFile("ad"), first, second];
    expect(pickFile(broadcast({ files }), "hd")).toBe(first);
    expect(files.map((file) => file.file)).toEqual(["https://cdn.example.test/ad.mp4", "first", "second"]);
  });
});

describe("isReadyForAutoDownload", () => {
  it.each([
    [true, 2, 2, true],
    [true, 2, 3, false],
    [false, 2, 2, false],
    [true, 0, 0, true],
  ])("recorded %s with %i files and %i qualities: %s", (recorded, fileCount, qualityCount, ready) => {
    const files = Array.from({ length: fileCount }, () => recordingFile("hd"));
    const qualities = Array.from({ length: qualityCount }, () => "hd");
    expect(isReadyForAutoDownload(broadcast({ recorded, files, qualities }))).toBe(ready);
  });
});

describe("pickImageVersion", () => {
  const image = (widths: number[]): Image => ({
    id: null,
    description: null,
    fallback: false,
    versions: widths.map((width) => ({ width, url: `w${width}` })),
  });

  it.each([
    [[], 300, undefined],
    [[250, 400], 300, 250],
    [[250, 400], 310, 400],
    [[100], 1000, 100],
    [[1200, 600, 300], 500, 600],
    [[400, 200], 300, 400],
    [[200, 400], 300, 400],
  ])("widths %j for %i px give %s", (widths, wanted, expected) => {
    expect(pickImageVersion(image(widths), wanted)?.width).toBe(expected);
  });
});
