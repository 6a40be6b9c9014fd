// What the storyboard video export sends: one shot per passage group with its chosen
// image (and a pair's end image with its switch point), the output size by resolution,
// and the length the dialog estimates.
import type { StoryboardVideoShot } from "../../../bindings/types";
import { pairSplit } from "../shot_ranges";
import { knownSplit } from "./cue_plan";
import type { PassageGroup } from "./watch_entries";

export type ExportResolution = "720p" | "1080p" | "1440p";

export const RESOLUTIONS: readonly ExportResolution[] = ["720p", "1080p", "1440p"];

/** Seconds an image without narration stays on screen, the native default as well. */
export const DEFAULT_SHOT_SECS = 4;

export function resolutionSize(resolution: string): { width: number; height: number } {
  if (resolution === "720p") return { width: 1280, height: 720 };
  if (resolution === "1440p") return { width: 2560, height: 1440 };
  return { width: 1920, height: 1080 };
}

const chosen = (id: string | null | undefined): string | null => (id === null || id === undefined || id === "" ? null : id);

export function exportableGroups(groups: readonly PassageGroup[]): PassageGroup[] {
  return groups.filter((group) => chosen(group.startEntry?.shot.chosenGenerationId) !== null || chosen(group.endEntry?.shot.chosenGenerationId) !== null);
}

export function exportShots(groups: readonly PassageGroup[]): StoryboardVideoShot[] {
  return exportableGroups(groups).map((group) => {
    const clips = group.tracks.map((track) => ({ audioFilePath: track.audioFilePath, pauseAfterSecs: track.pauseAfterSecs ?? null }));
    const start = chosen(group.startEntry?.shot.chosenGenerationId);
    const end = chosen(group.endEntry?.shot.chosenGenerationId);
    if (start !== null && end !== null) {
      const total = group.totalSecs;
      return {
        chosenGenerationId: start,
        endGenerationId: end,
        endSwitchRatio: total > 0 ? pairSplit(total, group.splitSecs) / total : 0.5,
        endSwitchSecs: knownSplit(group),
        clips,
      };
    }
    return { chosenGenerationId: (start ?? end) as string, clips };
  });
}

export function estimatedSecs(groups: readonly PassageGroup[]): number {
  return exportableGroups(groups).reduce((sum, group) => sum + (group.totalSecs > 0 ? group.totalSecs : DEFAULT_SHOT_SECS), 0);
}
