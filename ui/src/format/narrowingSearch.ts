import { matchesQuery } from "./search";

interface Found<T> {
  query: string;
  items: T[];
  texts: string[];
}

// Filters one list by lower-cased queries (see searchQuery) as the user types them. A query that
// contains an earlier one can only match among that one's matches, so a growing query narrows the
// last result instead of reading every text again; and the results on the way to the current
// query are kept, so deleting letters returns to them at once, as the same lists. Only that chain
// is kept: memory stays within one result per letter of the query.
export class NarrowingSearch<T> {
  private chain: Found<T>[];

  constructor(items: T[], texts: string[]) {
    this.chain = [{ query: "", items, texts }];
  }

  find(query: string): T[] {
    const kept = this.chain.filter((found) => query.includes(found.query));
    const nearest = kept[kept.length - 1];
    this.chain = kept;
    if (nearest.query === query) return nearest.items;
    const found = narrowed(nearest, query);
    this.chain.push(found);
    return found.items;
  }
}

// Runs over every text of the narrowed list at a keystroke, so it is a plain loop.
function narrowed<T>(from: Found<T>, query: string): Found<T> {
  const items: T[] = [];
  const texts: string[] = [];
  for (let index = 0; index < from.texts.length; index++)
    if (matchesQuery(from.texts[index], query)) {
      items.push(from.items[index]);
      texts.push(from.texts[index]);
    }
  return { query, items, texts };
}
