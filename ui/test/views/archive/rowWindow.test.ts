import { describe, expect, it } from "vitest";
import { rowWindow, type RowOffsets } from "../../../src/views/archive/rowWindow";

function offsetsOf(heights: number[]): RowOffsets {
  const offsets = [0];
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + height);
  return { length: heights.length, at: (index) => offsets[index] };
}

// The window as a walk from the top finds it, row by row.
function walkedWindow(heights: number[], top: number, bottom: number, overscan: number) {
  let first = heights.length;
  let last = heights.length;
  let offset = 0;
  for (let index = 0; index < heights.length; index++) {
    if (first === heights.length && offset + heights[index] > top) first = index;
    if (offset >= bottom) {
      last = index;
      break;
    }
    offset += heights[index];
  }
  return {
    start: Math.max(0, Math.min(first, last, heights.length - 1) - overscan),
    end: Math.min(heights.length, Math.max(last, first + 1) + overscan),
  };
}

describe("rowWindow", () => {
  const tens = Array.from({ length: 100 }, () => 10);

  it.each([
    ["an empty list", [], 0, 50, 2, { start: 0, end: 0 }],
    ["the top of the list", tens, 0, 50, 2, { start: 0, end: 7 }],
    ["a band that cuts rows at both edges", tens, 105, 155, 0, { start: 10, end: 16 }],
    ["a band whose edges meet row edges", tens, 100, 150, 0, { start: 10, end: 15 }],
    ["a band of no height (nothing laid out yet)", tens, 0, 0, 3, { start: 0, end: 4 }],
    ["a band above the list", tens, -500, -400, 1, { start: 0, end: 2 }],
    ["a band below the list", tens, 5000, 5050, 1, { start: 98, end: 100 }],
    ["rows of mixed heights", [40, 100, 100, 60, 60], 130, 200, 0, { start: 1, end: 3 }],
    ["a single row", [80], 10, 20, 5, { start: 0, end: 1 }],
  ])("%s", (_, heights, top, bottom, overscan, expected) => {
    expect(rowWindow(offsetsOf(heights), top, bottom, overscan)).toEqual(expected);
  });

  it("finds in a long list of mixed heights the window a walk from the top finds", () => {
    const heights = Array.from({ length: 2_000 }, (_, index) => [40, 60, 100, 100, 84][index % 5]);
    const listHeight = heights.reduce((sum, height) => sum + height, 0);
    for (let top = -300; top < listHeight + 300; top += 997)
      for (const [height, overscan] of [[0, 1], [500, 10], [37, 0]]) {
        const expected = walkedWindow(heights, top, top + height, overscan);
        expect(rowWindow(offsetsOf(heights), top, top + height, overscan)).toEqual(expected);
      }
  });
});
