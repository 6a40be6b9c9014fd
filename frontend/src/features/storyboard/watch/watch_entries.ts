// What Watch plays: one entry per anchored shot with a chosen image, the passage groups
// those entries form (a pair's start and end shot share one passage), and the narration
// queue the play-all player works through.
import type { ParagraphAudio, StoryboardShot, StoryboardShotVideoGeneration } from "../../../bindings/types";
import type { ParagraphEntry } from "../document_paragraphs";
import { anchorPosition } from "../shot_ranges";
import { rangeLabel, rangeSlice } from "../shot_labels";
import { shotRangeKey } from "../shot_ranges";

export interface WatchTrack {
  paragraphId: string;
  audioFilePath: string;
  pauseAfterSecs: number | null;
  durationSecs: number | null;
}

export type WatchClip = Pick<StoryboardShotVideoGeneration, "id" | "shotId" | "videoPath" | "posterPath" | "videoFilePath" | "posterFilePath" | "renderedAt" | "durationSecs" | "hasAudio">;

export interface WatchEntry {
  shot: StoryboardShot;
  paragraphs: readonly ParagraphEntry[];
  linkedText: string;
  anchorLabel: string;
  tracks: readonly WatchTrack[];
  clip: WatchClip | null;
}

export interface PassageGroup {
  key: string;
  startEntry: WatchEntry | null;
  endEntry: WatchEntry | null;
  tracks: readonly WatchTrack[];
  splitSecs: number | null;
  totalSecs: number;
  hasAllDurations: boolean;
}

export interface QueueTrack extends WatchTrack {
  /** The group's first shot: the player reports it as the playing id. */
  id: string;
  groupKey: string;
  groupIndex: number;
  /** Place of the track within its group. */
  indexInGroup: number;
}

const present = (value: string | null | undefined): value is string => value !== null && value !== undefined && value !== "";

/** Paragraphs of the passage whose audio has a file and is rendered or stale, in passage order. */
export function passageTracks(paragraphs: readonly ParagraphEntry[], audio: readonly ParagraphAudio[]): WatchTrack[] {
  const byParagraph = new Map(audio.map((row) => [row.paragraphId, row]));
  const tracks: WatchTrack[] = [];
  for (const paragraph of paragraphs) {
    const row = byParagraph.get(paragraph.id);
    if (row === undefined || !present(row.audioFilePath) || (row.status !== "rendered" && row.status !== "stale")) continue;
    tracks.push({ paragraphId: paragraph.id, audioFilePath: row.audioFilePath, pauseAfterSecs: row.pauseAfterSecs ?? null, durationSecs: row.durationSecs ?? null });
  }
  return tracks;
}

export const trackSecs = (track: Pick<WatchTrack, "durationSecs" | "pauseAfterSecs">): number => (track.durationSecs ?? 0) + (track.pauseAfterSecs ?? 0);

export interface WatchSources {
  shotsByFilePath: ReadonlyMap<string, readonly StoryboardShot[]>;
  paragraphsByPath: ReadonlyMap<string, readonly ParagraphEntry[] | null>;
  audioByPath: ReadonlyMap<string, readonly ParagraphAudio[]>;
  /** Shot id to its chosen clip, when that clip is rendered. */
  clipsByShotId: ReadonlyMap<string, WatchClip>;
}

/** Entries ordered by document path (locale-aware) and then by sort order. */
export function watchEntries(sources: WatchSources): WatchEntry[] {
  const paths = [...sources.shotsByFilePath.keys()].sort((a, b) => a.localeCompare(b));
  const entries: WatchEntry[] = [];
  for (const path of paths) {
    const paragraphs = sources.paragraphsByPath.get(path) ?? null;
    const audio = sources.audioByPath.get(path) ?? [];
    const shots = [...(sources.shotsByFilePath.get(path) ?? [])].filter((shot) => shot.status === "anchored" && present(shot.chosenGenerationId));
    shots.sort((a, b) => a.sortOrder - b.sortOrder);
    for (const shot of shots) {
      const slice = paragraphs === null ? [] : rangeSlice(shot.startParagraphId, shot.endParagraphId, paragraphs);
      entries.push({
        shot,
        paragraphs: slice,
        linkedText: slice.map((paragraph) => paragraph.text.trim()).join(" "),
        anchorLabel: rangeLabel(shot.startParagraphId, shot.endParagraphId, paragraphs),
        tracks: passageTracks(slice, audio),
        clip: sources.clipsByShotId.get(shot.id) ?? null,
      });
    }
  }
  return entries;
}

function summed(group: Omit<PassageGroup, "totalSecs" | "hasAllDurations">): PassageGroup {
  return {
    ...group,
    totalSecs: group.tracks.reduce((sum, track) => sum + trackSecs(track), 0),
    hasAllDurations: group.tracks.every((track) => track.durationSecs !== null),
  };
}

/**
 * An entry joins the latest open group of its passage whose slot for its position is
 * free, which closes it; otherwise it opens a group, which waits for its partner only
 * until another group of that passage opens.
 */
export function passageGroups(entries: readonly WatchEntry[]): PassageGroup[] {
  type Draft = Omit<PassageGroup, "totalSecs" | "hasAllDurations"> & { open: boolean };
  const drafts: Draft[] = [];
  for (const entry of entries) {
    const key = shotRangeKey(entry.shot);
    const position = anchorPosition(entry.shot.anchorPosition);
    const slot = position === "start" ? "startEntry" : "endEntry";
    const joined = drafts.findLast((draft) => draft.open && draft.key === key && draft[slot] === null);
    if (joined !== undefined) {
      joined[slot] = entry;
      if (position === "start") {
        joined.tracks = entry.tracks;
        joined.splitSecs = entry.shot.pairSplitSecs ?? null;
      }
      joined.open = false;
      continue;
    }
    for (const draft of drafts) if (draft.key === key) draft.open = false;
    drafts.push({
      key,
      startEntry: position === "start" ? entry : null,
      endEntry: position === "end" ? entry : null,
      tracks: entry.tracks,
      splitSecs: position === "start" ? (entry.shot.pairSplitSecs ?? null) : null,
      open: true,
    });
  }
  return drafts.map(({ open: _open, ...group }) => summed(group));
}

export const firstEntry = (group: PassageGroup): WatchEntry => (group.startEntry ?? group.endEntry) as WatchEntry;

export const isPair = (group: PassageGroup): boolean => group.startEntry !== null && group.endEntry !== null;

/** Each shot's place in story order, from 1: a pair's start, then its end. Its size is the number of shots. */
export function shotPlaces(groups: readonly PassageGroup[]): Map<string, number> {
  const places = new Map<string, number>();
  for (const group of groups) for (const entry of [group.startEntry, group.endEntry]) if (entry !== null) places.set(entry.shot.id, places.size + 1);
  return places;
}

/** The tracks of every group in order, tagged with their group. */
export function narrationQueue(groups: readonly PassageGroup[]): QueueTrack[] {
  return groups.flatMap((group, groupIndex) =>
    group.tracks.map((track, indexInGroup) => ({ ...track, id: firstEntry(group).shot.id, groupKey: group.key, groupIndex, indexInGroup })),
  );
}
