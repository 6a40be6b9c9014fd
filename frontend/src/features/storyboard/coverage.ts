// How much of a chapter its shots cover: the runs of covered and uncovered paragraphs
// the coverage bar draws, and the line under it.
import type { ParagraphRange } from "./shot_ranges";
import { rangeSpan } from "./shot_ranges";

export interface CoverageRun {
  covered: boolean;
  /** 0-based, inclusive. */
  first: number;
  last: number;
}

/** Consecutive runs over the paragraphs; ranges with a lost end cover nothing. */
export function coverageRuns(paragraphIds: readonly string[], ranges: readonly ParagraphRange[]): CoverageRun[] {
  const covered = new Array<boolean>(paragraphIds.length).fill(false);
  for (const range of ranges) {
    const span = rangeSpan(range, paragraphIds);
    if (span !== null) for (let i = span.first; i <= span.last; i += 1) covered[i] = true;
  }
  const runs: CoverageRun[] = [];
  covered.forEach((isCovered, index) => {
    const last = runs[runs.length - 1];
    if (last !== undefined && last.covered === isCovered) last.last = index;
    else runs.push({ covered: isCovered, first: index, last: index });
  });
  return runs;
}

/** "¶ a" or "¶ a–b" from 0-based places. */
export function paragraphSpanLabel(first: number, last: number): string {
  return first === last ? `¶ ${first + 1}` : `¶ ${first + 1}–${last + 1}`;
}

/** From the first to the last covered paragraph (not a count) out of all of them. */
export function coverageCaption(runs: readonly CoverageRun[], paragraphCount: number): string {
  const covered = runs.filter((run) => run.covered);
  const first = covered[0];
  const last = covered[covered.length - 1];
  if (first === undefined || last === undefined) return `0 of ${paragraphCount} covered`;
  return `${paragraphSpanLabel(first.first, last.last)} of ${paragraphCount} covered`;
}

export function gapLabel(run: CoverageRun): string {
  return `Anchor a shot to ${paragraphSpanLabel(run.first, run.last)}`;
}
