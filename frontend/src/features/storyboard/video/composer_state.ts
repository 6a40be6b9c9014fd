// The state record of one video workspace: the shot and its partner, the stills the frames
// come from, each half's lane of clips, the output settings and the passage's narration.
import type { ComfyProgress, ComfyQuality, StoryboardShot, StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../../bindings/types";
import { readTier } from "../generation/stored_choices";
import { clampClipSecs } from "./frame_grid";
import { readManualDuration, readMotion, type Motion } from "./motion";
import type { Half, LengthSource, Workflow } from "./video_lanes";

export interface Lane {
  clips: readonly StoryboardShotVideoGeneration[];
  clipsLoading: boolean;
  clipsLoadedFor: string | null;
  sequence: number;
  generating: boolean;
  comfyProgress: ComfyProgress | null;
  selectedClipId: string | null;
}

/** "unreadable": reading the shot failed, which says nothing about whether it still exists. */
export type LoadState = "loading" | "ready" | "missing" | "unreadable";

export interface VideoComposerState {
  loadState: LoadState;
  shot: StoryboardShot | null;
  mateShot: StoryboardShot | null;
  nextShot: StoryboardShot | null;
  candidateShots: readonly StoryboardShot[];
  stillsByShotId: ReadonlyMap<string, readonly StoryboardShotGeneration[]>;
  lanes: Readonly<Record<Half, Lane>>;
  workflow: Workflow;
  startId: string | null;
  endId: string | null;
  endSourceShotId: string | null;
  manualDurationSecs: number;
  lengthSource: LengthSource;
  lengthTouched: boolean;
  qualityTier: ComfyQuality;
  lockedSeed: number | null;
  motion: Motion;
  passageSecs: number | null;
  /** Set when the route named a pair's end shot: the start shot's id to go to instead. */
  redirectTo: string | null;
}

const EMPTY_LANE: Lane = { clips: [], clipsLoading: false, clipsLoadedFor: null, sequence: 0, generating: false, comfyProgress: null, selectedClipId: null };

/** A workspace before anything loaded: empty lanes, the stored length, tier and motion. */
export function initialComposerState(shotId: string): VideoComposerState {
  return {
    loadState: "loading",
    shot: null,
    mateShot: null,
    nextShot: null,
    candidateShots: [],
    stillsByShotId: new Map(),
    lanes: { start: EMPTY_LANE, end: EMPTY_LANE },
    workflow: "txt2vid",
    startId: null,
    endId: null,
    endSourceShotId: null,
    manualDurationSecs: clampClipSecs(readManualDuration()),
    lengthSource: "manual",
    lengthTouched: false,
    qualityTier: readTier(),
    lockedSeed: null,
    motion: readMotion(shotId),
    passageSecs: null,
    redirectTo: null,
  };
}

/** The length's source once the narration is measured: it follows the narration until the length is touched. */
export function measuredLengthSource(state: Pick<VideoComposerState, "lengthTouched" | "lengthSource">, passageSecs: number | null): LengthSource {
  if (state.lengthTouched) return state.lengthSource;
  return passageSecs !== null ? "narration" : "manual";
}
