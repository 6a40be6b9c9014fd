// The reference images of one version, or of many at once, for the views: loading on
// demand through the asset store and reading its snapshot.
import { useCallback, useEffect, useMemo } from "react";
import type { AssetReferenceImage } from "../../../bindings/types";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardAssets, type GenerateReferenceParams, type RegenerateOverrides, type StoryboardAssetStore } from "./asset_store";

const NO_IMAGES: readonly AssetReferenceImage[] = [];

/** The starred rendered image, else the first rendered one. */
export function starredOrFirstRendered(images: readonly AssetReferenceImage[]): AssetReferenceImage | null {
  const rendered = images.filter((image) => image.status === "rendered");
  return rendered.find((image) => image.starred) ?? rendered[0] ?? null;
}

/** A set of version ids compared by content, whatever its order or repeats. */
export function versionSetKey(versionIds: readonly string[]): string {
  return [...new Set(versionIds)].sort().join("|");
}

export type GenerateParams = Omit<GenerateReferenceParams, "assetVersionId" | "useStarredAsReference"> & { useStarredAsReference?: boolean };

export function useVersionReferenceImages(versionId: string | null, enabled = true, store: StoryboardAssetStore = storyboardAssets) {
  const state = useServiceSnapshot(store);
  useEffect(() => {
    if (enabled && versionId !== null) void store.loadReferenceImages(versionId);
  }, [enabled, versionId, store, state.projectId]);
  const images = (versionId === null ? undefined : state.referenceImagesByVersionId.get(versionId)) ?? NO_IMAGES;
  const reload = useCallback(() => (versionId === null ? Promise.resolve(null) : store.loadReferenceImages(versionId)), [store, versionId]);
  return {
    images,
    isLoading: versionId !== null && state.loadingReferenceVersionIds.has(versionId),
    inFlightCount: versionId === null ? 0 : (state.inFlightByVersionId.get(versionId) ?? []).length,
    starredId: images.find((image) => image.starred)?.id ?? null,
    generate: (params: GenerateParams) => (versionId === null ? Promise.resolve(null) : store.generateReference({ ...params, useStarredAsReference: params.useStarredAsReference ?? false, assetVersionId: versionId })),
    regenerate: (imageId: string, overrides?: RegenerateOverrides) => store.regenerateReference(imageId, overrides),
    setMain: (imageId: string) => store.setStarred(imageId),
    toggleLocked: (imageId: string) => store.toggleLocked(imageId),
    relabel: (imageId: string, label: string) => store.relabelReferenceImage(imageId, label),
    delete: (imageId: string) => store.deleteReferenceImage(imageId),
    getSrc: (image: AssetReferenceImage) => store.getReferenceImageSrc(image),
    getDataUrl: (imageId: string) => store.readReferenceImageDataUrl(imageId),
    upload: (sourcePath: string, label: string | null = null) => (versionId === null ? Promise.resolve(null) : store.uploadReference(versionId, sourcePath, label)),
    reload,
  };
}

export function useManyVersionsReferenceImages(versionIds: readonly string[], store: StoryboardAssetStore = storyboardAssets) {
  const state = useServiceSnapshot(store);
  const key = versionSetKey(versionIds);
  const ids = useMemo(() => (key === "" ? [] : key.split("|")), [key]);
  useEffect(() => {
    if (ids.length > 0) void store.loadReferenceImagesForVersions(ids);
  }, [ids, store, state.projectId]);
  const getImages = (versionId: string) => state.referenceImagesByVersionId.get(versionId) ?? NO_IMAGES;
  return {
    getImages,
    getStarred: (versionId: string) => starredOrFirstRendered(getImages(versionId)),
    getSrc: (image: AssetReferenceImage) => store.getReferenceImageSrc(image),
  };
}
