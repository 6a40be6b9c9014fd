// The addresses of a shot's stills, thumbnails, clips and posters, from the project paths their
// records carry, and the suffix that makes the webview fetch a re-rendered file again.
import type { StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../bindings/types";
import { assetUrl } from "../../ipc/asset_url";

export type ImageVariant = "full" | "thumb";

type Still = Pick<StoryboardShotGeneration, "filePath" | "thumbPath" | "renderedAt">;
type Clip = Pick<StoryboardShotVideoGeneration, "videoFilePath" | "posterFilePath" | "renderedAt">;

const present = (value: string | null | undefined): value is string => value !== null && value !== undefined && value !== "";

/** A record's project-relative path inside the project's folder. */
export function projectFile(projectFolder: string, path: string): string {
  return `${projectFolder}/${path}`;
}

export function stillSuffix(renderedAt: string | null | undefined): string {
  return present(renderedAt) ? `?v=${encodeURIComponent(renderedAt)}` : "";
}

/** A backfill that wrote new thumbnails moves the epoch on, which outranks the render time. */
export function thumbSuffix(thumbnailEpoch: number, renderedAt: string | null | undefined): string {
  return thumbnailEpoch > 0 ? `?e=${thumbnailEpoch}` : stillSuffix(renderedAt);
}

export function clipSuffix(renderedAt: string | null | undefined): string {
  return present(renderedAt) ? `?v=${renderedAt}` : "";
}

export function stillSrc(projectFolder: string, still: Still): string {
  return assetUrl(projectFile(projectFolder, still.filePath)) + stillSuffix(still.renderedAt);
}

export function thumbSrc(projectFolder: string, still: Still, thumbnailEpoch: number): string {
  return assetUrl(projectFile(projectFolder, still.thumbPath)) + thumbSuffix(thumbnailEpoch, still.renderedAt);
}

export function clipSrc(projectFolder: string, clip: Clip): string {
  return assetUrl(projectFile(projectFolder, clip.videoFilePath)) + clipSuffix(clip.renderedAt);
}

export function posterSrc(projectFolder: string, clip: Clip): string {
  return assetUrl(projectFile(projectFolder, clip.posterFilePath)) + clipSuffix(clip.renderedAt);
}
