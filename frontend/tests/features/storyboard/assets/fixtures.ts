// Small asset records for the suites: an asset with versions v1..vN, a section, and a
// reference image of a version.
import type { Asset, AssetCategory, AssetReferenceImage, AssetVersion } from "../../../../src/bindings/types";

export function version(id: string, extra: Partial<AssetVersion> = {}): AssetVersion {
  return {
    id,
    assetId: "a1",
    versionNumber: 1,
    name: `Name ${id}`,
    description: "",
    visualReferencePrompt: "",
    shotPrompt: "",
    tags: [],
    changeNote: "",
    createdAt: "2024-01-01T00:00:00Z",
    templateEnabled: false,
    label: "",
    ...extra,
  };
}

export function asset(id: string, extra: Partial<Asset> = {}): Asset {
  return { id, projectId: "p1", assetType: "character", categoryId: null, currentVersionId: `${id}_v1`, versions: [version(`${id}_v1`, { assetId: id })], createdAt: "", updatedAt: "", ...extra };
}

export function section(id: string, baseKind: string | null, extra: Partial<AssetCategory> = {}): AssetCategory {
  return { id, projectId: "p1", label: id, iconKey: "shapes", baseKind, isBuiltin: baseKind !== null, sortOrder: 0, assetCount: 0, createdAt: "", updatedAt: "", ...extra };
}

export function image(id: string, versionId: string, extra: Partial<AssetReferenceImage> = {}): AssetReferenceImage {
  return {
    id,
    assetVersionId: versionId,
    projectId: "p1",
    status: "rendered",
    label: "",
    starred: false,
    locked: false,
    uploadedByUser: false,
    createdAt: "2024-01-01T00:00:00Z",
    backend: "comfy",
    ...extra,
  };
}
