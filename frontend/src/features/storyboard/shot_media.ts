// Where a shot's stills, thumbnails, clips and posters lie under the project's shots
// folder, and the suffix that makes the webview fetch a re-rendered file again.
import type { StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../bindings/types";
import { assetUrl } from "../../ipc/asset_url";

/** The project file path of the shots folder, resolved once per project. */
export const SHOTS_FOLDER = ".studio/storyboard/shots";

export type ImageVariant = "full" | "thumb";

type Still = Pick<StoryboardShotGeneration, "id" | "shotId" | "imagePath" | "renderedAt">;
type Clip = Pick<StoryboardShotVideoGeneration, "id" | "shotId" | "videoPath" | "posterPath" | "renderedAt">;

const present = (value: string | null | undefined): value is string => value !== null && value !== undefined && value !== "";

export function stillPath(folder: string, still: Pick<Still, "id" | "shotId" | "imagePath">): string {
  return `${folder}/${still.shotId}/${present(still.imagePath) ? still.imagePath : `${still.id}.png`}`;
}

export function thumbPath(folder: string, still: Pick<Still, "id" | "shotId">): string {
  return `${folder}/${still.shotId}/${still.id}.thumb.jpg`;
}

export function clipPath(folder: string, clip: Pick<Clip, "id" | "shotId" | "videoPath">): string {
  return `${folder}/${clip.shotId}/${present(clip.videoPath) ? clip.videoPath : `${clip.id}.mp4`}`;
}

export function posterPath(folder: string, clip: Pick<Clip, "id" | "shotId" | "posterPath">): string {
  return `${folder}/${clip.shotId}/${present(clip.posterPath) ? clip.posterPath : `${clip.id}.poster.jpg`}`;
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

export function stillSrc(folder: string, still: Still): string {
  return assetUrl(stillPath(folder, still)) + stillSuffix(still.renderedAt);
}

export function thumbSrc(folder: string, still: Still, thumbnailEpoch: number): string {
  return assetUrl(thumbPath(folder, still)) + thumbSuffix(thumbnailEpoch, still.renderedAt);
}

export function clipSrc(folder: string, clip: Clip): string {
  return assetUrl(clipPath(folder, clip)) + clipSuffix(clip.renderedAt);
}

export function posterSrc(folder: string, clip: Clip): string {
  return assetUrl(posterPath(folder, clip)) + clipSuffix(clip.renderedAt);
}
