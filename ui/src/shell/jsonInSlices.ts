import { nextTask } from "./nextTask";

// Parses a JSON answer without holding up the page: a large document is outlined first (where its
// top-level members and the elements of its large lists begin and end), then parsed in pieces of a
// few hundred kilobytes, each its own task, so that input is handled in between. The result is what
// JSON.parse gives for the whole, and so are the failures: every byte lies in a piece that
// JSON.parse reads, or is a bracket or separator the outline checked.

export interface SliceSizes {
  // Smaller documents take a few milliseconds at once.
  slicedFrom: number;
  // The work between two looks at the clock: bytes outlined, or parsed in one run of elements.
  bytesPerStep: number;
  // A task ends once it has taken this long; the next one goes on after the page's own tasks.
  msPerTask: number;
}

const SIZES: SliceSizes = { slicedFrom: 512 * 1024, bytesPerStep: 64 * 1024, msPerTask: 8 };

// Ends the running task once it has taken its time; the machine's load decides how much that is.
class TaskClock {
  private started = performance.now();

  constructor(private readonly msPerTask: number) {}

  async pause(): Promise<void> {
    if (performance.now() - this.started < this.msPerTask) return;
    await nextTask();
    this.started = performance.now();
  }
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;

// A list at the top or as a top-level member's value: its brackets and the commas between its
// elements.
interface ListOutline {
  open: number;
  close: number;
  commas: number[];
}

interface Outline {
  root: number;
  close: number;
  // Top level: the commas between the members or elements, and the colons of an object's members.
  commas: number[];
  colons: number[];
  // The lists that are values of the root object's members, by their opening bracket.
  lists: Map<number, ListOutline>;
}

export async function parseJson(bytes: Uint8Array, sizes: SliceSizes = SIZES): Promise<unknown> {
  if (bytes.length < sizes.slicedFrom) return JSON.parse(decoded(bytes, 0, bytes.length));
  const steps: Steps = { bytes: sizes.bytesPerStep, clock: new TaskClock(sizes.msPerTask) };
  const outline = await outlineOf(bytes, steps);
  if (!outline) return JSON.parse(decoded(bytes, 0, bytes.length));
  if (bytes[outline.root] === OPEN_LIST)
    return parseList(bytes, { open: outline.root, close: outline.close, commas: outline.commas }, steps);
  return parseObject(bytes, outline, steps);
}

interface Steps {
  bytes: number;
  clock: TaskClock;
}

function decoded(bytes: Uint8Array, from: number, to: number): string {
  return new TextDecoder().decode(bytes.subarray(from, to));
}

// Null where the document is not a well-nested object or list with nothing but blanks around it;
// JSON.parse then reads it whole and gives the verdict.
async function outlineOf(bytes: Uint8Array, steps: Steps): Promise<Outline | null> {
  const root = skipBlanks(bytes, 0, bytes.length);
  if (bytes[root] !== OPEN_OBJECT && bytes[root] !== OPEN_LIST) return null;
  const outline: Outline = { root, close: -1, commas: [], colons: [], lists: new Map() };
  const rootIsObject = bytes[root] === OPEN_OBJECT;
  let depth = 0;
  let inString = false;
  let escaped = false;
  let list: ListOutline | null = null;
  for (let start = root; start < bytes.length && outline.close < 0; start += steps.bytes) {
    if (start > root) await steps.clock.pause();
    const end = Math.min(bytes.length, start + steps.bytes);
    for (let index = start; index < end; index++) {
      const byte = bytes[index];
      if (inString) {
        if (escaped) escaped = false;
        else if (byte === BACKSLASH) escaped = true;
        else if (byte === QUOTE) inString = false;
        continue;
      }
      if (byte === QUOTE) inString = true;
      else if (byte === OPEN_OBJECT || byte === OPEN_LIST) {
        depth++;
        if (depth === 2 && rootIsObject && byte === OPEN_LIST) {
          list = { open: index, close: -1, commas: [] };
          outline.lists.set(index, list);
        }
      } else if (byte === CLOSE_OBJECT || byte === CLOSE_LIST) {
        if (depth === 2 && list) {
          if (byte !== CLOSE_LIST) return null;
          list.close = index;
          list = null;
        }
        if (--depth === 0) {
          if (byte !== (rootIsObject ? CLOSE_OBJECT : CLOSE_LIST)) return null;
          outline.close = index;
          break;
        }
      } else if (byte === COMMA) {
        if (depth === 1) outline.commas.push(index);
        else if (depth === 2 && list) list.commas.push(index);
      } else if (byte === COLON && depth === 1) outline.colons.push(index);
    }
  }
  if (outline.close < 0 || skipBlanks(bytes, outline.close + 1, bytes.length) !== bytes.length) return null;
  return outline;
}

async function parseObject(bytes: Uint8Array, outline: Outline, steps: Steps): Promise<unknown> {
  const object: Record<string, unknown> = {};
  const members = pieces(bytes, outline.root, outline.close, outline.commas);
  // Each member has one colon at the top level; a colon inside a key or value is in a string.
  if (members.length !== outline.colons.length) throw new SyntaxError("JSON: ein Eintrag ohne Doppelpunkt");
  for (const [position, [from, to]] of members.entries()) {
    const colon = outline.colons[position];
    if (colon < from || colon >= to) throw new SyntaxError("JSON: ein Eintrag ohne Doppelpunkt");
    const key: unknown = JSON.parse(decoded(bytes, from, colon));
    if (typeof key !== "string") throw new SyntaxError("JSON: ein Schlüssel, der kein Text ist");
    const valueStart = skipBlanks(bytes, colon + 1, to);
    const list = outline.lists.get(valueStart);
    let value: unknown;
    if (list && skipBlanks(bytes, list.close + 1, to) === to) {
      value = await parseList(bytes, list, steps);
    } else {
      await steps.clock.pause();
      value = JSON.parse(decoded(bytes, colon + 1, to));
    }
    // A member named "__proto__" is an own property, as JSON.parse makes it.
    Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });
  }
  return object;
}

// The elements in runs of about a step's bytes, each run parsed as one list of its own.
async function parseList(bytes: Uint8Array, list: ListOutline, steps: Steps): Promise<unknown[]> {
  const elements = pieces(bytes, list.open, list.close, list.commas);
  const values: unknown[] = [];
  let first = 0;
  while (first < elements.length) {
    let last = first;
    while (last + 1 < elements.length && elements[last + 1][1] - elements[first][0] <= steps.bytes) last++;
    await steps.clock.pause();
    const run = JSON.parse(`[${decoded(bytes, elements[first][0], elements[last][1])}]`) as unknown[];
    if (run.length !== last - first + 1) throw new SyntaxError("JSON: Liste uneinheitlich");
    for (const value of run) values.push(value);
    first = last + 1;
  }
  return values;
}

// The stretches between the brackets and the separators; none for a container with only blanks.
function pieces(bytes: Uint8Array, open: number, close: number, separators: number[]): [number, number][] {
  if (separators.length === 0 && skipBlanks(bytes, open + 1, close) === close) return [];
  const bounds = [open, ...separators, close];
  const found: [number, number][] = [];
  for (let index = 0; index + 1 < bounds.length; index++) {
    const [from, to] = [bounds[index] + 1, bounds[index + 1]];
    if (skipBlanks(bytes, from, to) === to) throw new SyntaxError("JSON: ein leerer Eintrag");
    found.push([from, to]);
  }
  return found;
}

function skipBlanks(bytes: Uint8Array, from: number, to: number): number {
  let index = from;
  while (index < to && isBlank(bytes[index])) index++;
  return index;
}

function isBlank(byte: number): boolean {
  return byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
}
