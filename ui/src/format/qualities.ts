// Lowest first: a file's rank is its code's place here, and any code the page does not know
// ranks below all of them.
export const QUALITIES = ["ad", "nq", "hq", "hd"] as const;

export type QualityCode = (typeof QUALITIES)[number];

export function isQualityCode(code: string): code is QualityCode {
  return (QUALITIES as readonly string[]).includes(code);
}

export function qualityRank(code: string): number {
  return (QUALITIES as readonly string[]).indexOf(code);
}
