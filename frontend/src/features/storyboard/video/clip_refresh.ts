// How a workspace learns of renders it did not start: a poll while a listed clip still
// renders elsewhere, and the progress events of its shots' videos.
import type { ComfyProgress } from "../../../bindings/types";
import type { Lane } from "./composer_state";
import { isPending } from "./clip_plan";
import { openHalves, type Half, type Layout } from "./video_lanes";

export const CLIP_POLL_MS = 5000;

const HALVES: readonly Half[] = ["start", "end"];

/** The lanes a poll reloads: those listing a clip rendering elsewhere, none while this workspace renders. */
export function lanesToPoll(lanes: Readonly<Record<Half, Lane>>): Half[] {
  if (lanes.start.generating || lanes.end.generating) return [];
  return HALVES.filter((half) => lanes[half].clips.some((clip) => !isPending(clip) && clip.status === "generating"));
}

/** The half a video progress belongs to: an open half's shot, else the partner's (end) lane. */
export function progressHalf(progress: ComfyProgress, layout: Layout, shotIds: Readonly<Record<Half, string | undefined>>): Half | null {
  if (progress.kind !== "video") return null;
  return openHalves(layout).find((half) => shotIds[half] === progress.shotId) ?? (shotIds.end === progress.shotId ? "end" : null);
}
