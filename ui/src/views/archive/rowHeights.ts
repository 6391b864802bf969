import type { Broadcast } from "../../api/records";

// Until a row has been laid out once, rows of its kind stand in for it; these figures only for the
// very first rows, before any has been measured.
const FIRST_ROW_ESTIMATE = 100;
const FIRST_HEADING_ESTIMATE = 40;

// The heights the windowed list was last laid out with: measured ones by broadcast id and by
// heading position, and per kind of row the last measured one as the estimate for the rest.
export class RowHeights {
  private readonly rows = new Map<number, number>();
  private readonly estimates = { withButtons: FIRST_ROW_ESTIMATE, plain: FIRST_ROW_ESTIMATE };
  private readonly headings: number[] = [];
  // The row offsets of whole lists (see rowWindow), as long as no height has changed since: a
  // scroll, or a search going back to a list it showed before, does not look up every row again.
  private readonly lists = new WeakMap<readonly Broadcast[], { version: number; offsets: Float64Array }>();
  private version = 0;

  row(item: Broadcast): number {
    return this.rows.get(item.id) ?? this.estimates[kind(item)];
  }

  // The top edge of each row and, last, the list's height: summed once per list and version.
  rowOffsets(items: readonly Broadcast[]): Float64Array {
    const known = this.lists.get(items);
    if (known?.version === this.version) return known.offsets;
    const offsets = new Float64Array(items.length + 1);
    for (let index = 0; index < items.length; index++) offsets[index + 1] = offsets[index] + this.row(items[index]);
    this.lists.set(items, { version: this.version, offsets });
    return offsets;
  }

  heading(position: number): number {
    return this.headings[position] ?? FIRST_HEADING_ESTIMATE;
  }

  // Answers whether the height differs from the one the list was laid out with. An element that
  // is not laid out (zero height) tells nothing.
  measuredRow(item: Broadcast, height: number): boolean {
    if (height <= 0) return false;
    const changed = height !== this.row(item);
    if (height !== this.estimates[kind(item)] || changed) this.version++;
    this.rows.set(item.id, height);
    this.estimates[kind(item)] = height;
    return changed;
  }

  measuredHeading(position: number, height: number): boolean {
    if (height <= 0) return false;
    const changed = height !== this.heading(position);
    this.headings[position] = height;
    return changed;
  }
}

// Rows of one kind mostly have one height: the items do not wrap, and only the quality buttons add
// a line. A failed download's info line may take a second one; that row's own measure covers it.
function kind(item: Broadcast): "withButtons" | "plain" {
  return item.recorded && item.files.length > 0 ? "withButtons" : "plain";
}
