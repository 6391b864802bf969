import { describe, expect, it, vi } from "vitest";
import { fileNameFromUrl, InvalidFileNameError } from "../../src/stores/fileName";

describe("fileNameFromUrl", () => {
  it.each([
    ["https://cdn.test/rec/My%20Show.mp4?token=1#t", "My Show.mp4"],
    ["https://cdn.test/a/b/c.mp4", "c.mp4"],
    ["https://cdn.test/Gr%C3%BC%C3%9Fe.mp4", "Grüße.mp4"],
    ["https://cdn.test/console.mp4", "console.mp4"],
    ["https://cdn.test/COM10.mp4", "COM10.mp4"],
    ["https://cdn.test/.hidden", ".hidden"],
    ["https://cdn.test/COM%C2%B9x.mp4", "COM¹x.mp4"],
  ])("%s gives %s", (url, name) => {
    expect(fileNameFromUrl(url)).toBe(name);
  });

  it.each([
    ["not a URL", "Show.mp4"],
    ["a path ending in a slash", "https://cdn.test/rec/"],
    ["no path at all", "https://cdn.test"],
    ["a malformed escape", "https://cdn.test/a%2.mp4"],
    ["an escape that is not UTF-8", "https://cdn.test/a%FF.mp4"],
    ["a single dot", "https://cdn.test/rec/%2E"],
    ["two dots", "https://cdn.test/rec/%2E%2E"],
    ["an encoded slash", "https://cdn.test/..%2F..%2Fetc%2Fpasswd"],
    ["an encoded backslash", "https://cdn.test/..%5Cwin.ini"],
    ["a drive letter", "https://cdn.test/C%3Aevil.mp4"],
    ["a control character", "https://cdn.test/a%0A.mp4"],
    ["a delete character", "https://cdn.test/a%7F.mp4"],
    ["a less-than sign", "https://cdn.test/a%3C.mp4"],
    ["a quotation mark", "https://cdn.test/a%22.mp4"],
    ["a pipe", "https://cdn.test/a%7C.mp4"],
    ["a question mark", "https://cdn.test/a%3F.mp4"],
    ["an asterisk", "https://cdn.test/a*.mp4"],
    ["a device name", "https://cdn.test/CON"],
    ["a device name in lower case with extension", "https://cdn.test/nul.mp4"],
    ["a device name with two extensions", "https://cdn.test/aux.tar.gz"],
    ["a numbered device name", "https://cdn.test/LPT9.txt"],
    ["a trailing dot", "https://cdn.test/show."],
    ["a trailing blank", "https://cdn.test/show.mp4%20"],
    ["a device name with a superscript digit", "https://cdn.test/COM%C2%B9"],
    ["a lower-case device name with a superscript digit", "https://cdn.test/lpt%C2%B3.mp4"],
  ])("refuses %s", (_case, url) => {
    expect(() => fileNameFromUrl(url)).toThrow(InvalidFileNameError);
  });
});

// The name gets ".part" while it downloads, and that name must fit the running system: NTFS counts
// 255 UTF-16 units, Linux file systems 255 bytes.
describe("the longest name fileNameFromUrl takes", () => {
  const systems = {
    Linux: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)",
    Windows: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Edg/131.0",
  };
  const ue = "%C3%BC";
  const clapper = "%F0%9F%8E%AC";

  it.each([
    ["250 ASCII letters", `${"a".repeat(246)}.mp4`, { Linux: true, Windows: true }],
    ["251 ASCII letters", `${"a".repeat(247)}.mp4`, { Linux: false, Windows: false }],
    ["123 umlauts and .mp4 (255 bytes)", `${ue.repeat(123)}.mp4`, { Linux: true, Windows: true }],
    ["a, 123 umlauts and .mp4 (256 bytes)", `a${ue.repeat(123)}.mp4`, { Linux: false, Windows: true }],
    ["246 umlauts and .mp4 (255 UTF-16 units)", `${ue.repeat(246)}.mp4`, { Linux: false, Windows: true }],
    ["247 umlauts and .mp4 (256 UTF-16 units)", `${ue.repeat(247)}.mp4`, { Linux: false, Windows: false }],
    ["62 emoji and .ts (256 bytes)", `${clapper.repeat(62)}.ts`, { Linux: false, Windows: true }],
    ["123 emoji and .mp4 (255 UTF-16 units)", `${clapper.repeat(123)}.mp4`, { Linux: false, Windows: true }],
    ["124 emoji and .mp4 (257 UTF-16 units)", `${clapper.repeat(124)}.mp4`, { Linux: false, Windows: false }],
  ])("%s", (_case, segment, accepted) => {
    const url = `https://cdn.test/rec/${segment}`;
    for (const system of ["Linux", "Windows"] as const) {
      vi.spyOn(navigator, "userAgent", "get").mockReturnValue(systems[system]);
      const name = () => fileNameFromUrl(url);
      if (accepted[system]) expect(name(), system).toBe(decodeURIComponent(segment));
      else expect(name, system).toThrow(InvalidFileNameError);
    }
  });
});
