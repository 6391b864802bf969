import { describe, expect, it } from "vitest";
import { rowWindow } from "../../../src/views/archive/rowWindow";

describe("rowWindow", () => {
  const tens = Array.from({ length: 100 }, () => 10);

  it.each([
    ["an empty list", [], 0, 50, 2, { start: 0, end: 0 }],
    ["the top of the list", tens, 0, 50, 2, { start: 0, end: 7 }],
    ["a band that cuts rows at both edges", tens, 105, 155, 0, { start: 10, end: 16 }],
    ["a band of no height (nothing laid out yet)", tens, 0, 0, 3, { start: 0, end: 4 }],
    ["a band above the list", tens, -500, -400, 1, { start: 0, end: 2 }],
    ["a band below the list", tens, 5000, 5050, 1, { start: 98, end: 100 }],
    ["rows of mixed heights", [40, 100, 100, 60, 60], 130, 200, 0, { start: 1, end: 3 }],
  ])("%s", (_, heights, top, bottom, overscan, expected) => {
    expect(rowWindow(heights, top, bottom, overscan)).toEqual(expected);
  });
});
