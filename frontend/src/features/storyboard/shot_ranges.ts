// How shots sit on a document's paragraphs: anchor positions, range keys, pairs of a
// start and an end shot, the paragraphs already taken and the shot a new one inherits
// from. Pure, so the services and views share one reading of a range.
import type { StoryboardShot, UpdateStoryboardShotInput } from "../../bindings/types";

export type AnchorPosition = "start" | "end";

/** Any value but "end" anchors at the start. */
export function anchorPosition(value: string | null | undefined): AnchorPosition {
  return value === "end" ? "end" : "start";
}

export function otherPosition(position: AnchorPosition): AnchorPosition {
  return position === "start" ? "end" : "start";
}

/** One paragraph range; a label, when given, names its owner in the anchor picker. */
export interface ParagraphRange {
  startParagraphId: string;
  endParagraphId: string;
  label?: string;
}

export interface RangesByPosition {
  start: ParagraphRange[];
  end: ParagraphRange[];
}

/** The document path and both paragraph ids joined by U+0000, which none of them holds. */
export function rangeKey(filePath: string, startParagraphId: string, endParagraphId: string): string {
  return `${filePath}\u0000${startParagraphId}\u0000${endParagraphId}`;
}

export function shotRangeKey(shot: Pick<StoryboardShot, "filePath" | "startParagraphId" | "endParagraphId">): string {
  return rangeKey(shot.filePath, shot.startParagraphId, shot.endParagraphId);
}

/** The turn-over point of a pair: the given split, else half the duration, within 0..duration. */
export function pairSplit(durationSecs: number, splitSecs?: number | null): number {
  const duration = Number.isFinite(durationSecs) && durationSecs > 0 ? durationSecs : 0;
  const split = splitSecs !== null && splitSecs !== undefined && Number.isFinite(splitSecs) ? splitSecs : duration / 2;
  return Math.min(Math.max(split, 0), duration);
}

/** By sort order, then by creation time; the store keeps shots and items this way. */
export function bySortOrder<T extends { sortOrder: number; createdAt: string }>(rows: readonly T[]): T[] {
  return [...rows].sort((a, b) => a.sortOrder - b.sortOrder || (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
}

/** The one other shot on the same range at the opposite position; none when there are several. */
export function partnerOf(shot: StoryboardShot, shots: readonly StoryboardShot[]): StoryboardShot | null {
  const key = shotRangeKey(shot);
  const wanted = otherPosition(anchorPosition(shot.anchorPosition));
  const matches = shots.filter((other) => other.id !== shot.id && shotRangeKey(other) === key && anchorPosition(other.anchorPosition) === wanted);
  return matches.length === 1 ? (matches[0] ?? null) : null;
}

/** Whether another shot than `exceptShotId` already holds that range at that position. */
export function positionOccupied(
  range: Pick<StoryboardShot, "filePath" | "startParagraphId" | "endParagraphId">,
  position: AnchorPosition,
  shots: readonly StoryboardShot[],
  exceptShotId: string | null = null,
): boolean {
  const key = shotRangeKey(range);
  return shots.some((other) => other.id !== exceptShotId && shotRangeKey(other) === key && anchorPosition(other.anchorPosition) === position);
}

function rangeOf(shot: StoryboardShot): ParagraphRange {
  return { startParagraphId: shot.startParagraphId, endParagraphId: shot.endParagraphId };
}

export function takenRanges(shots: readonly StoryboardShot[]): ParagraphRange[] {
  return shots.map(rangeOf);
}

export function takenRangesByPosition(shots: readonly StoryboardShot[]): RangesByPosition {
  const ranges: RangesByPosition = { start: [], end: [] };
  for (const shot of shots) ranges[anchorPosition(shot.anchorPosition)].push(rangeOf(shot));
  return ranges;
}

/** The first and last index of a range in an ordered id list (ends in either order); null when an end is missing. */
export function rangeSpan(range: ParagraphRange, paragraphIds: readonly string[]): { first: number; last: number } | null {
  const a = paragraphIds.indexOf(range.startParagraphId);
  const b = paragraphIds.indexOf(range.endParagraphId);
  if (a < 0 || b < 0) return null;
  return { first: Math.min(a, b), last: Math.max(a, b) };
}

/** Every paragraph inside any of the ranges, in the order of the list. */
export function paragraphsInRanges(ranges: readonly ParagraphRange[], paragraphIds: readonly string[]): string[] {
  const inside = new Array<boolean>(paragraphIds.length).fill(false);
  for (const range of ranges) {
    const span = rangeSpan(range, paragraphIds);
    if (span === null) continue;
    for (let i = span.first; i <= span.last; i += 1) inside[i] = true;
  }
  return paragraphIds.filter((_, i) => inside[i]);
}

/**
 * The shot a new one on `startParagraphId` inherits from: among the shots whose both
 * ends are in the list, the one whose last paragraph is latest while still before the
 * new start.
 */
export function carryOverSource(shots: readonly StoryboardShot[], paragraphIds: readonly string[], startParagraphId: string): StoryboardShot | null {
  const start = paragraphIds.indexOf(startParagraphId);
  if (start < 0) return null;
  let best: { shot: StoryboardShot; last: number } | null = null;
  for (const shot of shots) {
    const span = rangeSpan(shot, paragraphIds);
    if (span === null || span.last >= start) continue;
    if (best === null || span.last > best.last) best = { shot, last: span.last };
  }
  return best?.shot ?? null;
}

const orNull = (value: string | null | undefined): string | null => (value === undefined || value === null || value === "" ? null : value);

/**
 * The values a new shot takes over from `source`, or null when it has none of them.
 * "none" is the framing every new shot starts with, so it is nothing to inherit.
 */
export function carryOverValues(source: StoryboardShot): Omit<UpdateStoryboardShotInput, "projectId" | "shotId"> | null {
  const values = {
    framing: source.framing === "none" ? null : orNull(source.framing),
    promptText: orNull(source.promptText),
    subjectAssetVersionId: orNull(source.subjectAssetVersionId),
    subjectReferenceImageId: orNull(source.subjectReferenceImageId),
    locationAssetVersionId: orNull(source.locationAssetVersionId),
    locationReferenceImageId: orNull(source.locationReferenceImageId),
  };
  return Object.values(values).some((value) => value !== null) ? values : null;
}
