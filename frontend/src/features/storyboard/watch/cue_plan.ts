// When Watch shows which picture: each passage group's cues laid end to end, and where
// the playing narration track stands within its group (start or end shot, and when a
// track that crosses the turn-over point is due to flip).
import { pairSplit } from "../shot_ranges";
import { isPair, trackSecs, type PassageGroup, type WatchClip, type WatchEntry } from "./watch_entries";

export type WatchMode = "stills" | "video";
export type CuePhase = "start" | "end";

export interface Cue {
  groupKey: string;
  shotId: string;
  phase: CuePhase;
  source: "clip" | "still";
  generationId: string;
  clip: WatchClip | null;
  offsetSecs: number;
  durationSecs: number;
  holdSecs: number;
  cut: boolean;
}

/** A number, unknown (durations missing), or none at all (the group never flips). */
export type FlipTime = number | "unknown" | "none";

export interface GroupPlan {
  group: PassageGroup;
  startSecs: number;
  slotSecs: number;
  cues: Cue[];
  flip: FlipTime;
}

function cue(group: PassageGroup, entry: WatchEntry, phase: CuePhase, offsetSecs: number, durationSecs: number, mode: WatchMode): Cue {
  const clip = mode === "video" ? entry.clip : null;
  const clipSecs = clip?.durationSecs ?? null;
  const fits = clipSecs !== null && clipSecs <= durationSecs;
  return {
    groupKey: group.key,
    shotId: entry.shot.id,
    phase,
    source: clip === null ? "still" : "clip",
    generationId: entry.shot.chosenGenerationId ?? "",
    clip,
    offsetSecs,
    durationSecs,
    holdSecs: clip !== null && fits ? durationSecs - clipSecs : 0,
    cut: clip !== null && clipSecs !== null && clipSecs > durationSecs,
  };
}

/** The pair split of a group's narration when every duration is known and it has length. */
export function knownSplit(group: PassageGroup): number | null {
  return group.hasAllDurations && group.totalSecs > 0 ? pairSplit(group.totalSecs, group.splitSecs) : null;
}

function groupCues(group: PassageGroup, mode: WatchMode): { cues: Cue[]; flip: FlipTime } {
  const total = group.totalSecs;
  const { startEntry, endEntry } = group;
  if (startEntry === null || endEntry === null) {
    const only = (startEntry ?? endEntry) as WatchEntry;
    return { cues: [cue(group, only, startEntry === null ? "end" : "start", 0, total, mode)], flip: "none" };
  }
  const split = knownSplit(group);
  if (split !== null && split <= 0) return { cues: [cue(group, endEntry, "end", 0, total, mode)], flip: "none" };
  if (split !== null && split >= total) return { cues: [cue(group, startEntry, "start", 0, total, mode)], flip: "none" };
  const startClip = mode === "video" ? startEntry.clip : null;
  if (startClip !== null) {
    const clipSecs = startClip.durationSecs ?? null;
    if (clipSecs === null || split === null || clipSecs >= total) return { cues: [cue(group, startEntry, "start", 0, total, mode)], flip: "none" };
    return { cues: [cue(group, startEntry, "start", 0, clipSecs, mode), cue(group, endEntry, "end", clipSecs, total - clipSecs, mode)], flip: clipSecs };
  }
  const boundary = split ?? total / 2;
  return {
    cues: [cue(group, startEntry, "start", 0, boundary, mode), cue(group, endEntry, "end", boundary, total - boundary, mode)],
    flip: split ?? "unknown",
  };
}

export function cuePlan(groups: readonly PassageGroup[], mode: WatchMode): GroupPlan[] {
  let startSecs = 0;
  return groups.map((group) => {
    const plan = { group, startSecs, slotSecs: group.totalSecs, ...groupCues(group, mode) };
    startSecs += group.totalSecs;
    return plan;
  });
}

export interface TrackPhase {
  phase: CuePhase;
  /** Seconds after the track began at which it turns to the end shot; null when it does not. */
  flipDueSecs: number | null;
  /** Where the track begins within its group's narration. */
  offsetSecs: number;
}

/** Where the track at `indexInGroup` stands within its group. */
export function trackPhase(plan: GroupPlan, indexInGroup: number): TrackPhase {
  const tracks = plan.group.tracks;
  const offsetSecs = tracks.slice(0, indexInGroup).reduce((sum, track) => sum + trackSecs(track), 0);
  if (!isPair(plan.group) || plan.flip === "none") return { phase: "start", flipDueSecs: null, offsetSecs };
  if (plan.flip === "unknown" && (!plan.group.hasAllDurations || plan.group.totalSecs <= 0)) {
    return { phase: indexInGroup >= Math.ceil(tracks.length * 0.5) ? "end" : "start", flipDueSecs: null, offsetSecs };
  }
  const boundary = plan.flip === "unknown" ? pairSplit(plan.group.totalSecs, plan.group.splitSecs) : plan.flip;
  const track = tracks[indexInGroup];
  const length = track === undefined ? 0 : trackSecs(track);
  if (offsetSecs >= boundary) return { phase: "end", flipDueSecs: null, offsetSecs };
  if (offsetSecs + length > boundary) return { phase: "start", flipDueSecs: boundary - offsetSecs, offsetSecs };
  return { phase: "start", flipDueSecs: null, offsetSecs };
}

/** The cue shown for a phase: the group's only cue, or the one of that phase. */
export function shownCue(plan: GroupPlan, phase: CuePhase): Cue | null {
  if (plan.cues.length === 1) return plan.cues[0] ?? null;
  return plan.cues.find((entry) => entry.phase === phase) ?? plan.cues[0] ?? null;
}

/**
 * Where a clip cue's video should stand: for an end cue after a known flip, the time
 * since the flip; otherwise the time since the group began, less the cue's offset.
 */
export function clipTargetSecs(cueShown: Cue, sinceGroupBegan: number, sinceFlip: number | null): number {
  const length = cueShown.clip?.durationSecs ?? Number.POSITIVE_INFINITY;
  const raw = cueShown.phase === "end" && sinceFlip !== null ? sinceFlip : sinceGroupBegan - cueShown.offsetSecs;
  return Math.min(Math.max(raw, 0), length);
}

/** A clip further than this from its target is seeked. */
export const CLIP_RESYNC_SECS = 0.35;

/** The clip cue after the shown one in story order, whose clip the stage loads ahead. */
export function nextClipCue(plans: readonly GroupPlan[], shown: Cue | null): Cue | null {
  const cues = plans.flatMap((plan) => plan.cues);
  const at = shown === null ? -1 : cues.findIndex((entry) => entry.groupKey === shown.groupKey && entry.shotId === shown.shotId && entry.phase === shown.phase);
  return cues.slice(at + 1).find((entry) => entry.source === "clip") ?? null;
}
