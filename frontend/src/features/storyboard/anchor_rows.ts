// What each paragraph row of the anchor picker shows: whether it is taken and by whom, the
// range it pairs with, whether it is selected and which end of the selection it is.
import type { AnchorPickerState } from "./anchor_picker_service";
import type { ParagraphEntry } from "./document_paragraphs";

export interface SelectionBounds {
  /** Row indexes of the selection's ends in document order, or null with nothing selected. */
  range: { first: number; last: number } | null;
  /** How many rows the selection spans. */
  count: number;
}

export interface AnchorRow {
  paragraph: ParagraphEntry;
  taken: boolean;
  /** The owning shot's name, on the first of its rows only. */
  ownerChip: string | null;
  /** The pairable range's label, on the first of its rows only. */
  targetChip: string | null;
  pair: boolean;
  selected: boolean;
  mark: "S·E" | "Start" | "End" | null;
  title: string | undefined;
}

type RowsInput = Pick<AnchorPickerState, "paragraphs" | "startId" | "endId" | "takenParagraphIds" | "takenOwnerByParagraphId" | "pairRangeByParagraphId">;

export function selectionBounds({ paragraphs, startId, endId }: Pick<AnchorPickerState, "paragraphs" | "startId" | "endId">): SelectionBounds {
  const ids = paragraphs.map((paragraph) => paragraph.id);
  const first = startId === null ? -1 : ids.indexOf(startId);
  const last = endId === null ? -1 : ids.indexOf(endId);
  if (first < 0 || last < 0) return { range: null, count: 0 };
  return { range: { first: Math.min(first, last), last: Math.max(first, last) }, count: Math.abs(last - first) + 1 };
}

function rowMark(index: number, first: number, last: number): AnchorRow["mark"] {
  if (index === first && index === last) return "S·E";
  if (index === first) return "Start";
  if (index === last) return "End";
  return null;
}

export function anchorRows(state: RowsInput): AnchorRow[] {
  const { range } = selectionBounds(state);
  const seenOwners = new Set<string>();
  const seenTargets = new Set<string>();
  return state.paragraphs.map((paragraph, index) => {
    const owner = state.takenOwnerByParagraphId.get(paragraph.id);
    const target = state.pairRangeByParagraphId.get(paragraph.id);
    const taken = state.takenParagraphIds.has(paragraph.id);
    const ownerChip = owner !== undefined && !seenOwners.has(owner) ? owner : null;
    if (owner !== undefined) seenOwners.add(owner);
    const targetChip = target !== undefined && !seenTargets.has(target.key) ? target.label : null;
    if (target !== undefined) seenTargets.add(target.key);
    const selected = range !== null && index >= range.first && index <= range.last;
    const mark = range === null ? null : rowMark(index, range.first, range.last);
    const title = taken && owner !== undefined ? `Already in “${owner}”` : target !== undefined ? "Click to pair with this shot's range" : undefined;
    return { paragraph, taken, ownerChip, targetChip, pair: target !== undefined, selected, mark, title };
  });
}
