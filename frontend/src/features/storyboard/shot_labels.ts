// How every storyboard view names a shot against its document: the paragraph range
// label, the display name, and the paragraphs the range covers.
import type { ParagraphEntry } from "./document_paragraphs";

export const ANCHOR_LOST = "Anchor lost";
export const LOADING_LABEL = "Loading…";

/** "¶ n" or "¶ a–b" by 1-based place; "Anchor lost" for an id not in the list; a guess without a list. */
export function rangeLabel(startId: string, endId: string, paragraphs: readonly ParagraphEntry[] | null): string {
  if (paragraphs === null) return startId === endId ? "1 paragraph" : "Range";
  const a = paragraphs.findIndex((paragraph) => paragraph.id === startId);
  const b = paragraphs.findIndex((paragraph) => paragraph.id === endId);
  if (a < 0 || b < 0) return ANCHOR_LOST;
  const first = Math.min(a, b) + 1;
  const last = Math.max(a, b) + 1;
  return first === last ? `¶ ${first}` : `¶ ${first}–${last}`;
}

/** The shot workspace's label: nothing without a shot, "Loading…" until the paragraphs are known. */
export function editorLabel(shot: { startParagraphId: string; endParagraphId: string } | null, paragraphs: readonly ParagraphEntry[] | null): string {
  if (shot === null) return "";
  if (paragraphs === null) return LOADING_LABEL;
  return rangeLabel(shot.startParagraphId, shot.endParagraphId, paragraphs);
}

export function displayName(title: string, label: string): string {
  const trimmed = title.trim();
  if (trimmed !== "") return trimmed;
  if (label.startsWith("¶")) return `Shot ${label}`;
  if (label === "" || label === LOADING_LABEL) return "";
  return "Untitled shot";
}

/** The entries from one id to the other inclusive, in document order; empty when either is missing. */
export function rangeSlice(startId: string, endId: string, paragraphs: readonly ParagraphEntry[]): ParagraphEntry[] {
  const a = paragraphs.findIndex((paragraph) => paragraph.id === startId);
  const b = paragraphs.findIndex((paragraph) => paragraph.id === endId);
  if (a < 0 || b < 0) return [];
  return paragraphs.slice(Math.min(a, b), Math.max(a, b) + 1);
}
