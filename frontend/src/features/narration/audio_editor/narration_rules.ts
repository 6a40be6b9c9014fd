// Small rules of the audio editor: the play-all queue and the pause steps.
import type { NarrationMap } from "../narration_entries";
import type { PlayAllTrack } from "../../audio/play_all_player";
import type { DocumentParagraph } from "./document_paragraphs";

/** Rendered and stale clips, in document order. */
export function playAllTracks(paragraphs: readonly DocumentParagraph[], map: NarrationMap): PlayAllTrack[] {
  const tracks: PlayAllTrack[] = [];
  for (const paragraph of paragraphs) {
    const entry = map[paragraph.id];
    if (entry == null || (entry.status !== "rendered" && entry.status !== "stale") || !entry.audioFilePath) continue;
    tracks.push({ id: paragraph.id, audioFilePath: entry.audioFilePath, pauseAfterSecs: entry.pauseAfterSecs ?? null });
  }
  return tracks;
}

export const PAUSE_STEP_SECS = 0.5;
export const MAX_PAUSE_SECS = 10;
export const NEW_PAUSE_SECS = 1;

/** Half a second less; nothing left removes the pause. */
export function shorterPause(seconds: number): number | null {
  const next = seconds - PAUSE_STEP_SECS;
  return next <= 0 ? null : next;
}

export function longerPause(seconds: number): number {
  return Math.min(MAX_PAUSE_SECS, seconds + PAUSE_STEP_SECS);
}
