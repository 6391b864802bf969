import { describe, expect, it } from "vitest";
import { parseJson, type SliceSizes } from "../../src/shell/jsonInSlices";

// Tiny slices, so that documents of a few bytes go through the outline and the runs of pieces.
const tiny: SliceSizes = { slicedFrom: 0, bytesPerStep: 5, msPerTask: 0 };

const bytes = (text: string) => new TextEncoder().encode(text);

async function outcome(parse: () => unknown): Promise<unknown> {
  try {
    return { value: await parse() };
  } catch (error) {
    return { fails: error instanceof SyntaxError };
  }
}

describe("parseJson", () => {
  const broadcasts = Array.from({ length: 40 }, (_, id) => ({
    id,
    title: `Folge ${id}: "Köln", [1,2] {x} \\ ,:`,
    files: id % 3 ? [] : [{ q: "hd", u: "https://x/y?a=1,b=2" }],
  }));

  it.each([
    ["an archive answer", JSON.stringify({ archived_broadcasts: broadcasts, errors: [] })],
    ["a list at the top", JSON.stringify(broadcasts)],
    ["blanks everywhere", ' \n{ "a" : [ 1 , { "b" : [ 2 ] } , "ü" ] ,\t"c" : { "d" : 3 } , "e":[] }\r\n'],
    ["empty containers", '{"a":[],"b":{},"c":[[]]}'],
    ["an empty object", "{ }"],
    ["an empty list", "[ ]"],
    ["a repeated key, the last one counting", '{"a":[1],"a":[2,3]}'],
    ["a key that is itself a structure's text", '{"[1,2]":[3],"{\\"x\\":1}":4}'],
    ["a one-element list", '{"a":[1]}'],
    ["a scalar at the top", ' 42 '],
    ["text at the top", '"a,b:[c]"'],
    ["an emoji across a slice edge", JSON.stringify({ list: ["😀😀😀", "ä", "\u2028"] })],
  ])("gives what JSON.parse gives: %s", async (_, text) => {
    expect(await parseJson(bytes(text), tiny)).toEqual(JSON.parse(text));
  });

  it("keeps a member named __proto__ as data, as JSON.parse does", async () => {
    const parsed = (await parseJson(bytes('{"__proto__":[{"polluted":1}],"a":1}'), tiny)) as Record<string, unknown>;
    expect(Object.getPrototypeOf(parsed)).toBe(Object.prototype);
    expect(Object.keys(parsed)).toEqual(["__proto__", "a"]);
    expect(parsed["__proto__"]).toEqual([{ polluted: 1 }]);
  });

  it.each([
    ['{"a":[1,2}}', "a list closed as an object"],
    ['{"a":[1,2]]', "an object closed as a list"],
    ['{"a":[1,,2]}', "an empty element"],
    ['{"a":[1,2,]}', "a trailing comma in a list"],
    ['{"a":1,}', "a trailing comma among members"],
    ['{"a" 1}', "a member without a colon"],
    ['{"a"::1}', "a member with two colons"],
    ["{1:2}", "a key that is not text"],
    ['{"a":[1] 2}', "more after a list value"],
    ['{"a":[1]} x', "more after the document"],
    ['{"a":[1]}}', "a bracket too many"],
    ['{"a":"unterminated}', "an open string"],
    ['{"a":[1 2]}', "two values in one element"],
    ['[{"a":1},]', "a trailing comma at the top"],
    ["{", "a document cut short"],
  ])("fails as JSON.parse fails on %s (%s)", async (text) => {
    expect(() => JSON.parse(text)).toThrow(SyntaxError);
    expect(await outcome(() => parseJson(bytes(text), tiny))).toEqual({ fails: true });
  });

  it("lets other tasks run while it parses a large document", async () => {
    let ticks = 0;
    const timer = setInterval(() => ticks++, 0);
    const text = JSON.stringify({ archived_broadcasts: Array.from({ length: 200 }, () => broadcasts).flat() });
    const parsed = await parseJson(bytes(text), { slicedFrom: 0, bytesPerStep: 16 * 1024, msPerTask: 0 });
    clearInterval(timer);
    expect(parsed).toEqual(JSON.parse(text));
    expect(ticks).toBeGreaterThan(0);
  });
});
