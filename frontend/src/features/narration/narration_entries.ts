// How each narration command's outcome changes the map of one document's clips, one
// paragraph at a time. The hook applies these; the other entries are never touched.
import type { ParagraphAudio } from "../../bindings/types";

export type NarrationMap = Readonly<Record<string, ParagraphAudio>>;

export function entriesById(entries: readonly ParagraphAudio[]): NarrationMap {
  return Object.fromEntries(entries.map((entry) => [entry.paragraphId, entry]));
}

function withEntry(map: NarrationMap, id: string, change: (entry: ParagraphAudio) => ParagraphAudio): NarrationMap {
  const entry = map[id];
  return entry === undefined ? map : { ...map, [id]: change(entry) };
}

function without<K extends keyof ParagraphAudio>(entry: ParagraphAudio, keys: readonly K[]): ParagraphAudio {
  const copy = { ...entry };
  for (const key of keys) delete copy[key];
  return copy;
}

export function markRendering(map: NarrationMap, id: string): NarrationMap {
  return withEntry(map, id, (entry) => ({ ...without(entry, ["errorMessage"]), status: "rendering" }));
}

/** A new clip keeps the edited text and the pause of the old entry when it carries none itself. */
export function acceptGenerated(map: NarrationMap, generated: ParagraphAudio): NarrationMap {
  const old = map[generated.paragraphId];
  const merged = { ...generated };
  if (merged.overrideText == null && old?.overrideText != null) merged.overrideText = old.overrideText;
  if (merged.pauseAfterSecs == null && old?.pauseAfterSecs != null) merged.pauseAfterSecs = old.pauseAfterSecs;
  return { ...map, [generated.paragraphId]: merged };
}

export function markFailed(map: NarrationMap, id: string, sentence: string): NarrationMap {
  return withEntry(map, id, (entry) => ({ ...entry, status: "error", errorMessage: sentence }));
}

export function setPauseAfter(map: NarrationMap, id: string, seconds: number | null): NarrationMap {
  return withEntry(map, id, (entry) => (seconds === null ? without(entry, ["pauseAfterSecs"]) : { ...entry, pauseAfterSecs: seconds }));
}

export function setOverrideText(map: NarrationMap, id: string, text: string | null): NarrationMap {
  return withEntry(map, id, (entry) => (text === null ? without(entry, ["overrideText"]) : { ...entry, overrideText: text }));
}

const CLIP_FIELDS = ["audioFilePath", "fileSize", "durationSecs", "wordTimings", "errorMessage", "renderedAt"] as const;

/** A deleted clip leaves the paragraph pending, with its edited text and pause kept. */
export function clearClip(map: NarrationMap, id: string): NarrationMap {
  return withEntry(map, id, (entry) => ({ ...without(entry, CLIP_FIELDS), status: "pending" }));
}
