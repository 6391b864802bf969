import { describe, expect, it } from "vitest";
import { NarrowingSearch } from "../../src/format/narrowingSearch";
import { matchesQuery } from "../../src/format/search";

const texts = ["tatort\nder fall", "tatverdacht", "polizeiruf", "der alte", "tagesschau", "rate mal"];

function search() {
  return new NarrowingSearch(texts.map((_, index) => index), texts);
}

function everyMatch(query: string) {
  return texts.flatMap((text, index) => (matchesQuery(text, query) ? [index] : []));
}

describe("NarrowingSearch", () => {
  it.each([
    ["typing letter by letter", ["t", "ta", "tat", "tato"]],
    ["deleting letter by letter", ["tato", "tat", "ta", "t", ""]],
    ["a letter put in front, which still contains the last query", ["at", "rat", "tat"]],
    ["a query that drops the last one", ["tat", "alt", "al", "fall"]],
    ["letters that cross a line break between fields", ["t", "t\nd", "rt\nd"]],
    ["back and forth", ["d", "de", "der", "de", "dea", "de", "d", "", "der a"]],
  ])("finds what a full pass finds: %s", (_, queries) => {
    const searching = search();
    for (const query of queries) expect(searching.find(query), query).toEqual(everyMatch(query));
  });

  it("returns to the very lists it gave on the way when letters are deleted", () => {
    const searching = search();
    const whole = searching.find("");
    const t = searching.find("t");
    const ta = searching.find("ta");
    searching.find("tat");

    expect(searching.find("ta")).toBe(ta);
    expect(searching.find("t")).toBe(t);
    expect(searching.find("")).toBe(whole);
  });
});
