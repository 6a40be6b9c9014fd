// What a version's sheet shows in the history: its rendered images newest first, the
// starred one apart, and as many recent ones as fit beside an add button.
import type { AssetReferenceImage } from "../../../bindings/types";

const RECENT_LIMIT = 6;

const renderedTime = (image: Pick<AssetReferenceImage, "renderedAt" | "createdAt">): number => Date.parse(image.renderedAt ?? image.createdAt);

export interface VersionSheet {
  starred: AssetReferenceImage | null;
  recent: AssetReferenceImage[];
}

export function versionSheet(images: readonly AssetReferenceImage[], withAddButton: boolean): VersionSheet {
  const rendered = images.filter((image) => image.status === "rendered").sort((a, b) => renderedTime(b) - renderedTime(a));
  const starred = rendered.find((image) => image.starred) ?? null;
  const rest = rendered.filter((image) => image !== starred);
  return { starred, recent: rest.slice(0, withAddButton ? RECENT_LIMIT - 1 : RECENT_LIMIT) };
}

/** "Jan 5": the short month and day a version was made. */
export function versionDate(createdAt: string): string {
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleDateString("en-US", { month: "short", day: "numeric" });
}

export function versionName(version: { label: string; versionNumber: number }): string {
  return version.label.trim() === "" ? `v${version.versionNumber}` : version.label;
}
