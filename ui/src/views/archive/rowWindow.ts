// Which rows of a list are mounted: those that meet the visible band, plus `overscan` rows on
// each side. The list is given by its row offsets: `offsets.at(i)` is the top edge of row i in the
// list's coordinates (0 is the first row's top edge), and `offsets.at(length)` the list's height.
// `top` and `bottom` are the band; a band beyond either end of the list still mounts the rows
// nearest to it. Offsets only grow, so both edges are found by bisection: a keystroke or a scroll
// costs a few look-ups, however long the list.
export interface RowWindow {
  start: number;
  end: number;
}

export interface RowOffsets {
  readonly length: number;
  at(index: number): number;
}

export function rowWindow(offsets: RowOffsets, top: number, bottom: number, overscan: number): RowWindow {
  const count = offsets.length;
  // The first row whose bottom edge lies below the band's top, and the first that starts at or
  // below the band's bottom.
  const first = firstIndex(count, (index) => offsets.at(index + 1) > top);
  const last = firstIndex(count, (index) => offsets.at(index) >= bottom);
  return {
    start: Math.max(0, Math.min(first, last, count - 1) - overscan),
    end: Math.min(count, Math.max(last, first + 1) + overscan),
  };
}

// The smallest index below `count` for which `holds` is true, or `count`; `holds` must be false up
// to some index and true from there on.
function firstIndex(count: number, holds: (index: number) => boolean): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (holds(middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}
