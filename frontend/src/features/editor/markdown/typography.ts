// Pasted text arrives with the typographer's characters of its source; documents keep
// plain quotes and dashes, and invisible characters are dropped.
const REPLACEMENTS: Array<[RegExp, string]> = [
  [/[\u2018\u2019\u2032]/g, "'"],
  [/[\u201C\u201D\u2033]/g, '"'],
  [/\u2026/g, "..."],
  [/\u2014/g, "--"],
  [/[\u2013\u2212]/g, "-"],
  [/\u00A0/g, " "],
  [/[\u00AD\u200B\u200C\u200D\uFEFF]/g, ""],
];

export function normalizeTypography(text: string): string {
  return REPLACEMENTS.reduce((result, [pattern, replacement]) => result.replace(pattern, replacement), text);
}
