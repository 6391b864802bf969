import { describe, expect, it } from "vitest";
import type { Broadcast } from "../../../src/api/records";
import { RowHeights } from "../../../src/views/archive/rowHeights";
import { broadcast, recordingFile } from "../../support/records";

// The heights a list's offsets stand for, row by row.
function rowsOf(heights: RowHeights, list: Broadcast[]): number[] {
  const offsets = heights.rowOffsets(list);
  return list.map((_, index) => offsets[index + 1] - offsets[index]);
}

describe("RowHeights", () => {
  const withButtons = (id: number) => broadcast({ id, files: [recordingFile("hd")] });
  const plain = (id: number) => broadcast({ id, recorded: false });

  it("gives a list the heights measured since it was last asked for", () => {
    const heights = new RowHeights();
    const list = [withButtons(1), withButtons(2), plain(3)];
    expect(rowsOf(heights, list)).toEqual([100, 100, 100]);

    expect(heights.measuredRow(list[0]!, 90)).toBe(true);
    expect(rowsOf(heights, list)).toEqual([90, 90, 100]);

    expect(heights.measuredRow(list[2]!, 60)).toBe(true);
    expect(heights.measuredRow(withButtons(5), 120)).toBe(true);
    expect(rowsOf(heights, list)).toEqual([90, 120, 60]);

    // The row's own height again, which makes it the estimate for the unmeasured rows once more.
    expect(heights.measuredRow(list[0]!, 90)).toBe(false);
    expect(rowsOf(heights, list)).toEqual([90, 90, 60]);
  });
});
