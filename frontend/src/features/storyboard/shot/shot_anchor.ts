// Moving a shot on its passage: the ranges the anchor picker must keep free when the
// shot itself is re-anchored, and why a position of its own range may be taken.
import type { StoryboardShot } from "../../../bindings/types";
import { positionOccupied, takenRangesByPosition, type AnchorPosition, type RangesByPosition } from "../shot_ranges";

/** Every other shot's range by position; the shot's own range is free to keep or leave. */
export function rangesForReanchor(shotId: string, shots: readonly StoryboardShot[]): RangesByPosition {
  return takenRangesByPosition(shots.filter((other) => other.id !== shotId));
}

const HELD: Record<AnchorPosition, string> = {
  start: "Another shot already starts this passage.",
  end: "Another shot already ends this passage.",
};

/** Why the shot cannot take that position on its range, or null when it can. */
export function positionBlockedReason(shot: StoryboardShot, shots: readonly StoryboardShot[], position: AnchorPosition): string | null {
  return positionOccupied(shot, position, shots, shot.id) ? HELD[position] : null;
}
