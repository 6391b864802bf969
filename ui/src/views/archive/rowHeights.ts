import type { Broadcast } from "../../api/records";

// Until a row has been laid out once, rows of its kind stand in for it; these figures only for the
// very first rows, before any has been measured.
const FIRST_ROW_ESTIMATE = 100;
const FIRST_HEADING_ESTIMATE = 40;

// The heights the windowed list was last laid out with: measured ones by broadcast id and by
// heading position, and per kind of row the last measured one as the estimate for the rest.
export class RowHeights {
  private readonly rows = new Map<number, number>();
  private readonly estimates = new Map<string, number>();
  private readonly headings: number[] = [];

  row = (item: Broadcast): number => this.rows.get(item.id) ?? this.estimates.get(kind(item)) ?? FIRST_ROW_ESTIMATE;

  heading(position: number): number {
    return this.headings[position] ?? FIRST_HEADING_ESTIMATE;
  }

  // Answers whether the height differs from the one the list was laid out with. An element that
  // is not laid out (zero height) tells nothing.
  measuredRow(item: Broadcast, height: number): boolean {
    if (height <= 0) return false;
    const changed = height !== this.row(item);
    this.rows.set(item.id, height);
    this.estimates.set(kind(item), height);
    return changed;
  }

  measuredHeading(position: number, height: number): boolean {
    if (height <= 0) return false;
    const changed = height !== this.heading(position);
    this.headings[position] = height;
    return changed;
  }
}

// Rows of one kind have one height: the items never wrap, and only the quality buttons add a line.
function kind(item: Broadcast): string {
  return item.recorded && item.files.length > 0 ? "with-buttons" : "plain";
}
