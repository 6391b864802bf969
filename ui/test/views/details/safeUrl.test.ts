import { describe, expect, it } from "vitest";
import { cssUrl } from "../../../src/views/details/safeUrl";

describe("cssUrl", () => {
  it.each([
    ["a plain web address", "https://img.example.test/a.jpg", 'url("https://img.example.test/a.jpg")'],
    ["http", "http://127.0.0.1:8080/a.jpg", 'url("http://127.0.0.1:8080/a.jpg")'],
    [
      "quotes and backslashes that would end the string",
      'https://img.example.test/a.jpg?x=")+url(\\evil',
      'url("https://img.example.test/a.jpg?x=\\22 )+url(\\5c evil")',
    ],
    ["a line break", "https://img.example.test/a\n.jpg", 'url("https://img.example.test/a\\a .jpg")'],
    ["a local file", "file:///home/u/a.jpg", undefined],
    ["a script address", "javascript:alert(1)", undefined],
    ["a relative address", "/a.jpg", undefined],
    ["no text", 42, undefined],
  ])("%s", (_case, text, expected) => {
    expect(cssUrl(text)).toBe(expected);
  });
});
