// What a lane's clips become on each step of a render: the placeholder shown while it runs,
// the request it sends, and the list after it lands, fails, reloads or is deleted.
import type { GenerateShotVideoInput, StoryboardShotVideoGeneration } from "../../../bindings/types";
import { PENDING_PREFIX } from "../generation/shot_generations";
import type { Lane, VideoComposerState } from "./composer_state";
import { CLIP_FPS } from "./frame_grid";
import { laneFrames, laneLengthSecs, workflowInput, type Half, type LengthInputs } from "./video_lanes";

export const isPending = (clip: Pick<StoryboardShotVideoGeneration, "id">): boolean => clip.id.startsWith(PENDING_PREFIX);

/** The row shown at the head of the lane until the render answers. */
export function pendingClip(projectId: string, shotId: string, prompt: string, now: number): StoryboardShotVideoGeneration {
  return {
    id: `${PENDING_PREFIX}${now}`,
    shotId,
    projectId,
    status: "generating",
    fps: CLIP_FPS,
    hasAudio: true,
    refsUsed: 0,
    promptUsed: prompt,
    createdAt: new Date(now).toISOString(),
    backend: "comfyui",
    // No file until the render answers with its row.
    videoFilePath: "",
    posterFilePath: "",
  };
}

export type RenderSettings = Pick<VideoComposerState, "workflow" | "startId" | "endId" | "lockedSeed" | "qualityTier">;

/** The render of a half: its length, its frames and the workflow's flags. */
export function renderRequest(half: Half, ids: { projectId: string; shotId: string }, prompt: string, settings: RenderSettings, inputs: LengthInputs): GenerateShotVideoInput {
  const frames = laneFrames(half, inputs.isPair, inputs.layout, settings.startId, settings.endId);
  return {
    projectId: ids.projectId,
    shotId: ids.shotId,
    prompt,
    durationSecs: laneLengthSecs(half, inputs),
    seed: settings.lockedSeed,
    quality: settings.qualityTier,
    ...workflowInput(settings.workflow, frames),
  };
}

export function startedLane(lane: Lane, placeholder: StoryboardShotVideoGeneration): Partial<Lane> {
  return { generating: true, clips: [placeholder, ...lane.clips], selectedClipId: placeholder.id, comfyProgress: null };
}

/** The returned row replaces the placeholder (and an earlier copy of itself) and is selected. */
export function renderedLane(lane: Lane, placeholderId: string, row: StoryboardShotVideoGeneration): Partial<Lane> {
  return {
    clips: [row, ...lane.clips.filter((clip) => clip.id !== placeholderId && clip.id !== row.id)],
    selectedClipId: row.id,
    sequence: lane.sequence + 1,
  };
}

export function withoutPlaceholder(lane: Lane, placeholderId: string): Partial<Lane> {
  return { clips: lane.clips.filter((clip) => clip.id !== placeholderId), selectedClipId: null };
}

/** After a failed render with nothing selected, the first errored clip shows why. */
export function erroredSelection(lane: Lane): Partial<Lane> | null {
  if (lane.selectedClipId !== null) return null;
  const errored = lane.clips.find((clip) => clip.status === "error");
  return errored === undefined ? null : { selectedClipId: errored.id };
}

/** A reloaded list keeps the placeholders at its head. */
export function reloadedLane(lane: Lane, listed: readonly StoryboardShotVideoGeneration[], shotId: string): Partial<Lane> {
  const clips = [...lane.clips.filter(isPending), ...listed];
  const previous = lane.clips.find((clip) => clip.id === lane.selectedClipId);
  const now = clips.find((clip) => clip.id === lane.selectedClipId);
  // A selected render that vanished or still renders after the reload gives way to a finished clip.
  const keepSelection = previous === undefined || previous.status !== "generating" || (now !== undefined && now.status !== "generating") || isPending(previous);
  return {
    clips,
    clipsLoading: false,
    clipsLoadedFor: shotId,
    selectedClipId: keepSelection ? lane.selectedClipId : (clips.find((clip) => clip.status === "rendered")?.id ?? null),
  };
}

export function withoutClip(lane: Lane, clipId: string): Partial<Lane> {
  return { clips: lane.clips.filter((clip) => clip.id !== clipId), selectedClipId: lane.selectedClipId === clipId ? null : lane.selectedClipId };
}
