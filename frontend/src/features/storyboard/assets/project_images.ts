// Every rendered image of the project a reference can be taken from: the reference
// images of the other asset versions, grouped by asset, then the rendered stills of
// every shot in document order, grouped by shot. A failure anywhere counts as nothing.
import { listProjectFiles, listShotGenerations } from "../../../bindings/commands";
import type { Asset, AssetReferenceImage, StoryboardShot, StoryboardShotGeneration } from "../../../bindings/types";
import { storyboardShots } from "../shots_service";
import { currentVersionOf, storyboardAssets } from "./asset_store";

export interface ProjectImage {
  id: string;
  group: string;
  label: string;
  absolutePath: string;
  src: string | null;
  /** A shot still's thumbnail, shown first; the full image is the fallback. */
  thumbSrc: string | null;
}

export interface ImageGroup {
  title: string;
  images: ProjectImage[];
}

const newestFirst = <T extends { renderedAt?: string | null; createdAt: string }>(rows: readonly T[]): T[] =>
  [...rows].sort((a, b) => Date.parse(b.renderedAt ?? b.createdAt) - Date.parse(a.renderedAt ?? a.createdAt));

export function referenceImagesOf(assets: readonly Asset[], images: readonly AssetReferenceImage[], currentVersionId: string, src: (image: AssetReferenceImage) => string | null): ProjectImage[] {
  const picked: ProjectImage[] = [];
  for (const asset of assets) {
    const current = currentVersionOf(asset);
    const name = current === null || current.name === "" ? "Untitled" : current.name;
    const versions = new Map(asset.versions.map((version) => [version.id, version.versionNumber]));
    const own = images.filter((image) => image.status === "rendered" && image.absolutePath != null && image.absolutePath !== "" && image.assetVersionId !== currentVersionId && versions.has(image.assetVersionId));
    for (const image of newestFirst(own))
      picked.push({
        id: image.id,
        group: name,
        label: `${name} · v${versions.get(image.assetVersionId) ?? 1} · ${image.label === "" ? "reference" : image.label}`,
        absolutePath: image.absolutePath ?? "",
        src: src(image),
        thumbSrc: null,
      });
  }
  return picked;
}

const withoutExtension = (name: string): string => name.replace(/\.[^./]+$/, "");

export function shotTitle(documentName: string, shot: Pick<StoryboardShot, "title">, place: number): string {
  return `${withoutExtension(documentName)} · ${shot.title.trim() === "" ? `Shot ${place}` : shot.title}`;
}

/** Consecutive images of the same group form one titled group. */
export function groupImages(images: readonly ProjectImage[]): ImageGroup[] {
  const groups: ImageGroup[] = [];
  for (const image of images) {
    const last = groups[groups.length - 1];
    if (last !== undefined && last.title === image.group) last.images.push(image);
    else groups.push({ title: image.group, images: [image] });
  }
  return groups;
}

async function shotImages(projectId: string): Promise<ProjectImage[]> {
  const files = await listProjectFiles(projectId);
  if (files.status === "error") return [];
  const picked: ProjectImage[] = [];
  for (const file of files.data.filter((entry) => entry.is_text)) {
    const shots = await storyboardShots.listForFile(file.path);
    if (shots.status === "error") continue;
    for (const [index, shot] of shots.data.entries()) {
      const rows = await listShotGenerations(projectId, shot.id);
      if (rows.status === "error") continue;
      const title = shotTitle(file.name, shot, index + 1);
      for (const row of newestFirst(rows.data.filter((candidate: StoryboardShotGeneration) => candidate.status === "rendered"))) {
        const path = await storyboardShots.getGenerationImagePath(row);
        if (path === null) continue;
        picked.push({ id: row.id, group: title, label: title, absolutePath: path, src: await storyboardShots.getGenerationImageSrc(row), thumbSrc: await storyboardShots.getGenerationThumbSrc(row) });
      }
    }
  }
  return picked;
}

export async function collectProjectImages(projectId: string, currentVersionId: string): Promise<ProjectImage[]> {
  try {
    const assets = (await storyboardAssets.loadAssets()) ?? storyboardAssets.getSnapshot().assets;
    const images = (await storyboardAssets.loadReferenceImagesForVersions(assets.flatMap((asset) => asset.versions.map((version) => version.id)))) ?? [];
    const references = referenceImagesOf(assets, images, currentVersionId, (image) => storyboardAssets.getReferenceImageSrc(image));
    return [...references, ...(await shotImages(projectId))];
  } catch (error) {
    console.error("[ProjectImagePicker] collecting the project's images failed:", error);
    return [];
  }
}
