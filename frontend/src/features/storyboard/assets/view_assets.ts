// What the Library and the asset workspace show of an asset: the store's asset with its
// current name and each version's usage count, plus the built-in styles as one-version
// assets of type "style".
import type { Asset, AssetVersion, StoryboardShot, StoryboardShotItem } from "../../../bindings/types";
import { currentVersionOf } from "./asset_store";
import { BUILT_IN_STYLES } from "./built_in_styles";

export type ViewAssetType = Asset["assetType"] | "style";

export interface ViewAssetVersion extends AssetVersion {
  usedInShotCount: number;
}

export interface ViewAsset {
  id: string;
  type: ViewAssetType;
  categoryId: string | null;
  name: string;
  currentVersionId: string | null;
  versions: readonly ViewAssetVersion[];
}

/** Version id to the number of distinct shots that use it. */
export type UsageCounts = ReadonlyMap<string, number>;

type ShotBindings = Pick<StoryboardShot, "id" | "subjectAssetVersionId" | "locationAssetVersionId" | "styleAssetVersionId">;

export function usageCounts(shots: Iterable<ShotBindings>, itemsByShotId: ReadonlyMap<string, readonly Pick<StoryboardShotItem, "assetVersionId">[]>): Map<string, number> {
  const shotsByVersion = new Map<string, Set<string>>();
  const count = (versionId: string | null | undefined, shotId: string) => {
    if (versionId === null || versionId === undefined || versionId === "") return;
    let set = shotsByVersion.get(versionId);
    if (set === undefined) shotsByVersion.set(versionId, (set = new Set()));
    set.add(shotId);
  };
  for (const shot of shots) {
    count(shot.subjectAssetVersionId, shot.id);
    count(shot.locationAssetVersionId, shot.id);
    count(shot.styleAssetVersionId, shot.id);
    for (const item of itemsByShotId.get(shot.id) ?? []) count(item.assetVersionId, shot.id);
  }
  return new Map([...shotsByVersion].map(([versionId, set]) => [versionId, set.size]));
}

export function sameCounts(a: UsageCounts, b: UsageCounts): boolean {
  if (a.size !== b.size) return false;
  for (const [key, value] of a) if (b.get(key) !== value) return false;
  return true;
}

export function toViewAsset(asset: Asset, counts: UsageCounts): ViewAsset {
  const current = currentVersionOf(asset);
  return {
    id: asset.id,
    type: asset.assetType,
    categoryId: asset.categoryId ?? null,
    name: current === null || current.name === "" ? "Untitled" : current.name,
    currentVersionId: current?.id ?? null,
    versions: asset.versions.map((version) => ({ ...version, usedInShotCount: counts.get(version.id) ?? 0 })),
  };
}

export function builtInStyleAssets(counts: UsageCounts): ViewAsset[] {
  return BUILT_IN_STYLES.map((style) => ({
    id: style.id,
    type: "style",
    categoryId: null,
    name: style.name,
    currentVersionId: style.versionId,
    versions: [
      {
        id: style.versionId,
        assetId: style.id,
        versionNumber: 1,
        name: style.name,
        description: style.description,
        visualReferencePrompt: "",
        shotPrompt: "",
        tags: ["style"],
        changeNote: style.source,
        createdAt: style.addedAt,
        templateEnabled: false,
        label: "",
        usedInShotCount: counts.get(style.versionId) ?? 0,
      },
    ],
  }));
}

/** The storyboard's asset list: the project's assets in store order, then the built-in styles. */
export function viewAssets(assets: readonly Asset[], counts: UsageCounts): ViewAsset[] {
  return [...assets.map((asset) => toViewAsset(asset, counts)), ...builtInStyleAssets(counts)];
}

export function usageText(count: number): string {
  if (count === 0) return "not in any shots yet";
  return count === 1 ? "used in 1 shot" : `used in ${count} shots`;
}
