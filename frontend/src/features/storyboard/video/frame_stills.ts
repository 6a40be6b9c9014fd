// Where a workspace's frames come from: the shot after a lone shot or a pair, the anchored
// shots an end frame may be taken from, whose stills to load, and the frames they default to.
import type { StoryboardShot } from "../../../bindings/types";
import type { VideoComposerState } from "./composer_state";
import { defaultStill } from "./video_lanes";

/** The first anchored shot of the file after the shot and its partner. */
export function nextAnchoredShot(shot: StoryboardShot, mate: StoryboardShot | null, siblings: readonly StoryboardShot[]): StoryboardShot | null {
  const last = Math.max(shot.sortOrder, mate?.sortOrder ?? Number.NEGATIVE_INFINITY);
  return siblings.filter((other) => other.status === "anchored" && other.sortOrder > last).sort((a, b) => a.sortOrder - b.sortOrder)[0] ?? null;
}

export function anchoredShots(shotsByFilePath: ReadonlyMap<string, readonly StoryboardShot[]>): StoryboardShot[] {
  return [...shotsByFilePath.values()].flat().filter((other) => other.status === "anchored");
}

/** The shots whose stills the frames need: the shot, its partner, or for a lone shot the next one. */
export function stillShots({ shot, mateShot, nextShot }: Pick<VideoComposerState, "shot" | "mateShot" | "nextShot">): StoryboardShot[] {
  return [shot, mateShot, mateShot === null ? nextShot : null].filter((entry): entry is StoryboardShot => entry !== null);
}

export type FrameChoice = Pick<VideoComposerState, "startId" | "endId"> & Partial<Pick<VideoComposerState, "endSourceShotId" | "workflow">>;

/**
 * The frames once both halves' stills are known, else null: the first time the defaults with the
 * end frame's source and the workflow they suit; afterwards only missing frames, or null when none changes.
 */
export function filledFrames(s: VideoComposerState, defaultsApplied: boolean): FrameChoice | null {
  if (s.shot === null) return null;
  const startStills = s.stillsByShotId.get(s.shot.id);
  const endShot = s.mateShot ?? s.nextShot;
  const endStills = s.mateShot === null ? [] : s.stillsByShotId.get(s.mateShot.id);
  if (startStills === undefined || endStills === undefined) return null;
  const startId = s.startId ?? defaultStill(startStills, s.shot.chosenGenerationId);
  const endId = s.mateShot === null ? s.endId : (s.endId ?? defaultStill(endStills, s.mateShot.chosenGenerationId));
  if (!defaultsApplied) return { startId, endId, endSourceShotId: endShot?.id ?? null, workflow: startId !== null ? "img2vid" : "txt2vid" };
  return startId !== s.startId || endId !== s.endId ? { startId, endId } : null;
}
