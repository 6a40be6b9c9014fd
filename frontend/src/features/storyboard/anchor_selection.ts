// The anchor picker's rules over a document's paragraphs: which paragraphs another shot
// at the chosen position already holds and whose they are, the ranges of the other
// position a new shot can pair with, and how clicks and drags move the selection.
import type { StoryboardShot } from "../../bindings/types";
import type { ParagraphEntry } from "./document_paragraphs";
import { anchorPosition, otherPosition, rangeKey, rangeSpan, type AnchorPosition, type ParagraphRange, type RangesByPosition } from "./shot_ranges";

export interface PairTarget {
  key: string;
  firstId: string;
  lastId: string;
  first: number;
  last: number;
  label: string;
}

export interface AnchorLayout {
  ids: string[];
  takenParagraphIds: ReadonlySet<string>;
  takenOwnerByParagraphId: ReadonlyMap<string, string>;
  pairRangeByParagraphId: ReadonlyMap<string, PairTarget>;
}

export interface Selection {
  startId: string;
  endId: string;
}

export type SelectionIssue = "taken" | "partial-pair";

/**
 * A range's name: its own label, else the trimmed beat of the shot on exactly that
 * range and position, else "Shot n" by that shot's place in the document, else by the
 * range's place in the list it came in.
 */
export function rangeOwnerLabel(range: ParagraphRange, index: number, position: AnchorPosition, shots: readonly StoryboardShot[]): string {
  const own = range.label?.trim();
  if (own !== undefined && own !== "") return own;
  const place = shots.findIndex(
    (shot) => shot.startParagraphId === range.startParagraphId && shot.endParagraphId === range.endParagraphId && anchorPosition(shot.anchorPosition) === position,
  );
  const shot = shots[place];
  if (shot !== undefined) {
    const beat = shot.beatDescription.trim();
    return beat !== "" ? beat : `Shot ${place + 1}`;
  }
  return `Shot ${index + 1}`;
}

/** The taken paragraphs at `position` and the pair targets of the other position. */
export function anchorLayout(filePath: string, paragraphs: readonly ParagraphEntry[], ranges: RangesByPosition, position: AnchorPosition, shots: readonly StoryboardShot[]): AnchorLayout {
  const ids = paragraphs.map((paragraph) => paragraph.id);
  const takenParagraphIds = new Set<string>();
  const takenOwnerByParagraphId = new Map<string, string>();
  ranges[position].forEach((range, index) => {
    const span = rangeSpan(range, ids);
    if (span === null) return;
    const label = rangeOwnerLabel(range, index, position, shots);
    for (let i = span.first; i <= span.last; i += 1) {
      const id = ids[i] as string;
      takenParagraphIds.add(id);
      if (!takenOwnerByParagraphId.has(id)) takenOwnerByParagraphId.set(id, label);
    }
  });
  const other = otherPosition(position);
  const pairRangeByParagraphId = new Map<string, PairTarget>();
  ranges[other].forEach((range, index) => {
    const span = rangeSpan(range, ids);
    if (span === null) return;
    const target: PairTarget = {
      key: rangeKey(filePath, range.startParagraphId, range.endParagraphId),
      firstId: ids[span.first] as string,
      lastId: ids[span.last] as string,
      first: span.first,
      last: span.last,
      label: rangeOwnerLabel(range, index, other, shots),
    };
    for (let i = span.first; i <= span.last; i += 1) {
      const id = ids[i] as string;
      if (!pairRangeByParagraphId.has(id)) pairRangeByParagraphId.set(id, target);
    }
  });
  return { ids, takenParagraphIds, takenOwnerByParagraphId, pairRangeByParagraphId };
}

function span(layout: AnchorLayout, selection: Selection): { first: number; last: number } | null {
  return rangeSpan({ startParagraphId: selection.startId, endParagraphId: selection.endId }, layout.ids);
}

const whole = (target: PairTarget): Selection => ({ startId: target.firstId, endId: target.lastId });

/** A click (or keyboard activation) on a row. */
export function selectRow(layout: AnchorLayout, selection: Selection | null, id: string): Selection | null {
  const index = layout.ids.indexOf(id);
  if (index < 0 || layout.takenParagraphIds.has(id)) return selection;
  const target = layout.pairRangeByParagraphId.get(id);
  if (target !== undefined) return whole(target);
  const current = selection === null ? null : span(layout, selection);
  if (current === null) return { startId: id, endId: id };
  const startId = layout.ids[current.first] as string;
  const endId = layout.ids[current.last] as string;
  if (index < current.first) return { startId: id, endId };
  if (index > current.last) return { startId, endId: id };
  return index - current.first < current.last - index ? { startId: id, endId } : { startId, endId: id };
}

/** A drag from `originId` to `targetId`: it stops before the first taken or pairing paragraph. */
export function selectSpan(layout: AnchorLayout, selection: Selection | null, originId: string, targetId: string): Selection | null {
  const origin = layout.ids.indexOf(originId);
  const target = layout.ids.indexOf(targetId);
  if (origin < 0 || layout.takenParagraphIds.has(originId)) return selection;
  const pair = layout.pairRangeByParagraphId.get(originId);
  if (pair !== undefined) return whole(pair);
  let reached = origin;
  if (target >= 0) {
    const step = target > origin ? 1 : -1;
    for (let i = origin + step; step > 0 ? i <= target : i >= target; i += step) {
      const id = layout.ids[i] as string;
      if (layout.takenParagraphIds.has(id) || layout.pairRangeByParagraphId.has(id)) break;
      reached = i;
    }
  }
  return { startId: layout.ids[Math.min(origin, reached)] as string, endId: layout.ids[Math.max(origin, reached)] as string };
}

/** The selected paragraph ids in document order. */
export function selectedIds(layout: AnchorLayout, selection: Selection | null): string[] {
  const current = selection === null ? null : span(layout, selection);
  return current === null ? [] : layout.ids.slice(current.first, current.last + 1);
}

export function selectionIssue(layout: AnchorLayout, selection: Selection | null): SelectionIssue | null {
  const ids = selectedIds(layout, selection);
  if (ids.some((id) => layout.takenParagraphIds.has(id))) return "taken";
  const targets = new Set<PairTarget>();
  for (const id of ids) {
    const target = layout.pairRangeByParagraphId.get(id);
    if (target !== undefined) targets.add(target);
  }
  if (targets.size > 1) return "partial-pair";
  const [target] = targets;
  if (target !== undefined && (ids[0] !== target.firstId || ids[ids.length - 1] !== target.lastId)) return "partial-pair";
  return null;
}

/** The pair target the selection covers exactly, when it is a pairing. */
export function selectedPairRange(layout: AnchorLayout, selection: Selection | null): PairTarget | null {
  const first = selectedIds(layout, selection)[0];
  // Without an issue, a selection that starts inside a target covers exactly that target.
  if (first === undefined || selectionIssue(layout, selection) !== null) return null;
  return layout.pairRangeByParagraphId.get(first) ?? null;
}
