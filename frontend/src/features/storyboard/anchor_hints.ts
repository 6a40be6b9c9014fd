// The anchor picker's words: the footer hint for the selection, the summary beside the
// confirm button and the notes under the list.
import type { PairTarget, SelectionIssue } from "./anchor_selection";
import type { AnchorPosition } from "./shot_ranges";

export interface HintInput {
  position: AnchorPosition;
  selectedCount: number;
  issue: SelectionIssue | null;
  pairing: PairTarget | null;
}

export function footerHint({ position, selectedCount, issue, pairing }: HintInput): string {
  if (selectedCount === 0) return "Click a paragraph, then drag or shift-click to select a range.";
  if (issue === "taken") return `Overlaps an existing ${position} shot. Adjust the selection.`;
  if (issue === "partial-pair") return "Pairing takes the other shot's exact range. Click inside it to snap.";
  if (pairing !== null) return `Pairs with “${pairing.label}” — this shot shows during the ${position === "start" ? "first" : "second"} half.`;
  if (selectedCount === 1) return "Drag or shift-click another paragraph to extend the range.";
  return "Click inside the range to move its nearest edge.";
}

/** "¶ n · 1 paragraph" or "¶ a–b · n paragraphs" from 0-based positions. */
export function selectionSummary(first: number, last: number): string {
  const count = last - first + 1;
  return count === 1 ? `¶ ${first + 1} · 1 paragraph` : `¶ ${first + 1}–${last + 1} · ${count} paragraphs`;
}

export function takenNote(position: AnchorPosition): string {
  return `Dimmed paragraphs already have ${position === "start" ? "a start shot." : "an end shot."}`;
}

export function pairNote(position: AnchorPosition): string {
  return `Marked ranges belong to ${position === "start" ? "an end shot" : "a start shot"} — click one to pair with it.`;
}

export function confirmShortcut(isMac: boolean): string {
  return isMac ? "⌘↩" : "Ctrl+↩";
}

/** The document's name without its extension; "—" without one. */
export function documentTitle(filePath: string | null): string {
  if (filePath === null || filePath === "") return "—";
  const name = filePath.split("/").pop() ?? filePath;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}
