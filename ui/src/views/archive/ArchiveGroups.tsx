import type { RefObject } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { Broadcast } from "../../api/records";
import { ArchiveRow } from "./ArchiveRow";
import { RowHeights } from "./rowHeights";
import { rowWindow, type RowOffsets } from "./rowWindow";

export interface Group {
  title: string;
  items: Broadcast[];
}

interface Props {
  groups: Group[];
  selectedID: number | null;
}

// Rows mounted beyond each edge of the visible band, about a window's height: enough that a fast
// scroll does not show empty space before the list follows it.
const OVERSCAN_ROWS = 10;
// A keystroke in the search or a reload mounts the visible rows and this many beyond them; the
// rest of the margin follows once the frame is drawn. New rows are what a keystroke costs, and
// those out of view need not hold up the letter the user typed.
const FIRST_OVERSCAN_ROWS = 1;
// A list of up to this many headings and rows is mounted whole: a few dozen entries cost little to
// lay out, and all of them stay in the page.
const WHOLE_LIST_ROWS = 60;

interface Band {
  top: number;
  height: number;
}

interface GroupPart {
  group: Group;
  items: Broadcast[];
  before: number;
  after: number;
}

// The group list mounts only the rows in and near its visible band. The rows left out above and
// below stay as padding of their group's list, so the scroll bar and the scroll position are
// those of the whole list. Rows are keyed by broadcast id: what a row holds (focus, the quality
// hint) belongs to its recording, and a keystroke in the search leaves the rows it keeps alone.
export function ArchiveGroups({ groups, selectedID }: Props) {
  const listRef = useRef<HTMLUListElement>(null);
  const [heights] = useState(() => new RowHeights());
  const [band, setBand] = useState<Band>({ top: 0, height: 0 });
  const [, setLayoutVersion] = useState(0);
  const [filledFor, setFilledFor] = useState(groups);
  const parts = windowedParts(groups, heights, band, filledFor === groups ? OVERSCAN_ROWS : FIRST_OVERSCAN_ROWS);
  useEffect(() => setFilledFor(groups), [groups]);

  // Reads what the last render laid out: the band, and the heights of the mounted headings and
  // rows; a height that differs from the one the list was laid out with lays it out again.
  const measure = () => {
    const list = listRef.current;
    if (!list) return;
    const next = { top: list.scrollTop, height: list.clientHeight };
    setBand((current) => (current.top === next.top && current.height === next.height ? current : next));
    let changed = false;
    [...list.children].forEach((groupElement, position) => {
      const [heading, rows] = [groupElement.firstElementChild, groupElement.lastElementChild];
      if (heading instanceof HTMLElement)
        changed = heights.measuredHeading(position, heading.offsetHeight) || changed;
      [...(rows?.children ?? [])].forEach((row, index) => {
        const item = parts[position]?.items[index];
        if (item && row instanceof HTMLElement) changed = heights.measuredRow(item, row.offsetHeight) || changed;
      });
    });
    if (changed) setLayoutVersion((version) => version + 1);
  };
  const latestMeasure = useRef(measure);
  latestMeasure.current = measure;
  useLayoutEffect(() => latestMeasure.current());
  useFollowedSizes(listRef, () => latestMeasure.current());

  return (
    <ul ref={listRef}>
      {parts.map(({ group, items, before, after }) => (
        <li key={group.title}>
          <h3>{group.title}</h3>
          <ul style={{ paddingTop: before, paddingBottom: after }}>
            {items.map((item) => (
              <ArchiveRow key={item.id} item={item} selected={item.id === selectedID} />
            ))}
          </ul>
        </li>
      ))}
    </ul>
  );
}

// The window runs over the headings and rows of all groups in list order, a heading counting as a
// row that is always mounted, so the overscan reaches from one group into the next. The offsets of
// that sequence are read from each group's own row offsets, so no keystroke walks every row.
function windowedParts(groups: Group[], heights: RowHeights, band: Band, overscanRows: number): GroupPart[] {
  const sections = listSections(groups, heights);
  const sequence = sequenceOffsets(sections);
  const overscan = sequence.length <= WHOLE_LIST_ROWS ? sequence.length : overscanRows;
  const shown = rowWindow(sequence, band.top, band.top + band.height, overscan);
  return sections.map(({ group, firstRow, rows }) => {
    const count = rows.length - 1;
    const start = clamp(shown.start - firstRow, count);
    const end = Math.max(start, clamp(shown.end - firstRow, count));
    return {
      group,
      items: group.items.slice(start, end),
      before: rows[start],
      after: rows[count] - rows[end],
    };
  });
}

// One group's place in the sequence: the index of its first row and the top edge of its heading,
// its heading's height and its rows' offsets.
interface Section {
  group: Group;
  firstRow: number;
  top: number;
  heading: number;
  rows: Float64Array;
}

function listSections(groups: Group[], heights: RowHeights): Section[] {
  let firstRow = 0;
  let top = 0;
  return groups.map((group, position) => {
    const section = {
      group,
      firstRow: firstRow + 1,
      top,
      heading: heights.heading(position),
      rows: heights.rowOffsets(group.items),
    };
    firstRow += 1 + group.items.length;
    top += section.heading + section.rows[group.items.length];
    return section;
  });
}

function sequenceOffsets(sections: Section[]): RowOffsets {
  const last = sections[sections.length - 1];
  const length = last ? last.firstRow + last.group.items.length : 0;
  return {
    length,
    at(index) {
      if (!last) return 0;
      let section = sections[0];
      for (const next of sections) if (next.firstRow - 1 <= index) section = next;
      if (index < section.firstRow) return section.top;
      return section.top + section.heading + section.rows[index - section.firstRow];
    },
  };
}

function clamp(value: number, max: number): number {
  return Math.min(max, Math.max(0, value));
}

// Calls `onChange` when the list scrolls, and when the list or one of its mounted rows changes
// size without the list drawing anew (the window resized; a download's display taking the place
// of the quality buttons).
function useFollowedSizes(listRef: RefObject<HTMLUListElement>, onChange: () => void) {
  const observer = useRef<ResizeObserver>();
  const observed = useRef(new Set<Element>());
  useEffect(() => {
    const list = listRef.current;
    const resizeObserver = new ResizeObserver(onChange);
    observer.current = resizeObserver;
    list?.addEventListener("scroll", onChange, { passive: true });
    return () => {
      list?.removeEventListener("scroll", onChange);
      resizeObserver.disconnect();
    };
  }, []);
  useEffect(() => {
    const list = listRef.current;
    const current = observer.current;
    if (!list || !current) return;
    const wanted = new Set<Element>([list, ...list.querySelectorAll(":scope > li > ul > *")]);
    for (const element of observed.current)
      if (!wanted.has(element)) {
        current.unobserve(element);
        observed.current.delete(element);
      }
    for (const element of wanted)
      if (!observed.current.has(element)) {
        current.observe(element);
        observed.current.add(element);
      }
  });
}
