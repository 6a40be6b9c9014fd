// What a freeform shot can bind and what it sends: the Library entries each chip offers,
// the reference images the next generation carries (and which a pinned workflow drops),
// and the writes one placement request makes.
import type { Asset, AssetCategory, AssetReferenceImage, AssetVersion, StoryboardShotItem } from "../../../bindings/types";
import { currentVersionOf } from "../assets/asset_store";
import type { Placement } from "./freeform_vocabulary";

type Section = Pick<AssetCategory, "id" | "label" | "baseKind">;

export interface BindingOption {
  assetId: string;
  versionId: string;
  name: string;
  /** The section the asset is filed under, or null when none holds it. */
  section: Section | null;
}

/** An asset's own section, else the built-in one of its kind; the cover is filed as a "style" section. */
export function sectionOf(asset: Pick<Asset, "categoryId" | "assetType">, sections: readonly Section[]): Section | null {
  const own = asset.categoryId === null || asset.categoryId === undefined ? undefined : sections.find((section) => section.id === asset.categoryId);
  return own ?? sections.find((section) => section.baseKind === asset.assetType) ?? null;
}

export const nameOf = (version: Pick<AssetVersion, "name">): string => (version.name.trim() === "" ? "Untitled" : version.name);

export interface FoundVersion {
  asset: Asset;
  version: AssetVersion;
}

export function findVersion(assets: readonly Asset[], versionId: string | null): FoundVersion | null {
  if (versionId === null) return null;
  for (const asset of assets) {
    const version = asset.versions.find((candidate) => candidate.id === versionId);
    if (version !== undefined) return { asset, version };
  }
  return null;
}

function options(assets: readonly Asset[], sections: readonly Section[], keep: (asset: Asset, section: Section | null) => boolean): BindingOption[] {
  return assets.flatMap((asset) => {
    const version = currentVersionOf(asset);
    const section = sectionOf(asset, sections);
    return version === null || !keep(asset, section) ? [] : [{ assetId: asset.id, versionId: version.id, name: nameOf(version), section }];
  });
}

const inCover = (section: Section | null): boolean => section?.baseKind === "style";

/** Characters and items outside the cover section that are neither the main character nor subject items yet. */
export function subjectOptions(assets: readonly Asset[], sections: readonly Section[], items: readonly Pick<StoryboardShotItem, "assetId" | "role">[], mainAssetId: string | null = null): BindingOption[] {
  const subjects = new Set(items.filter((item) => item.role === "subject").map((item) => item.assetId));
  if (mainAssetId !== null) subjects.add(mainAssetId);
  return options(assets, sections, (asset, section) => asset.assetType !== "location" && !inCover(section) && !subjects.has(asset.id));
}

export function locationOptions(assets: readonly Asset[], sections: readonly Section[]): BindingOption[] {
  return options(assets, sections, (asset) => asset.assetType === "location");
}

/** Items not bound to the shot yet, outside the characters' and the cover's sections. */
export function propOptions(assets: readonly Asset[], sections: readonly Section[], items: readonly Pick<StoryboardShotItem, "assetId">[]): BindingOption[] {
  const bound = new Set(items.map((item) => item.assetId));
  return options(assets, sections, (asset, section) => asset.assetType === "item" && !bound.has(asset.id) && section?.baseKind !== "character" && !inCover(section));
}

export interface OptionGroup {
  /** Null when every option comes from one section, so no headings are drawn. */
  label: string | null;
  options: BindingOption[];
}

export function groupedOptions(list: readonly BindingOption[]): OptionGroup[] {
  const labels = [...new Set(list.map((option) => option.section?.label ?? ""))];
  if (labels.length <= 1) return [{ label: null, options: [...list] }];
  return labels.map((label) => ({ label, options: list.filter((option) => (option.section?.label ?? "") === label) }));
}

export type ReferenceSlot = "subject" | "location" | "item";

export interface NextReference {
  slot: ReferenceSlot;
  role: string;
  label: string;
}

export interface BoundForReferences {
  subjectVersionId: string | null;
  subjectImageId: string | null;
  locationVersionId: string | null;
  locationImageId: string | null;
  items: readonly Pick<StoryboardShotItem, "assetVersionId" | "referenceImageId" | "role">[];
}

/** The image a binding sends: its pinned one when rendered, else the version's starred rendered one. */
export function sentImage(images: readonly AssetReferenceImage[], pinnedId: string | null): AssetReferenceImage | null {
  const rendered = images.filter((image) => image.status === "rendered");
  return rendered.find((image) => pinnedId !== null && image.id === pinnedId) ?? rendered.find((image) => image.starred) ?? null;
}

const imageLabel = (image: AssetReferenceImage): string => (image.label.trim() === "" ? "starred" : image.label);

export function nextReferences(bound: BoundForReferences, imagesOf: (versionId: string) => readonly AssetReferenceImage[], versionName: (versionId: string) => string | null): NextReference[] {
  const refs: NextReference[] = [];
  const add = (slot: ReferenceSlot, role: string, versionId: string | null, pinnedId: string | null) => {
    if (versionId === null) return;
    const image = sentImage(imagesOf(versionId), pinnedId);
    if (image !== null) refs.push({ slot, role, label: imageLabel(image) });
  };
  add("subject", "Subject", bound.subjectVersionId, bound.subjectImageId);
  add("location", "Location", bound.locationVersionId, bound.locationImageId);
  for (const item of bound.items) {
    const role = item.role === "subject" ? "Subject" : (versionName(item.assetVersionId) ?? "Item");
    add("item", role, item.assetVersionId, item.referenceImageId ?? null);
  }
  return refs;
}

/** How many of the references a pinned workflow takes: its declared slots, items numbered from 1. */
export function takenReferences(refs: readonly NextReference[], declaredSlots: readonly string[]): number {
  const declared = new Set(declaredSlots);
  let items = 0;
  return refs.filter((ref) => declared.has(ref.slot === "item" ? `item:${++items}` : ref.slot)).length;
}

/** The sentence under the composer when a pinned workflow skips some references; null when it takes them all. */
export function droppedReferencesSentence(sent: number, taken: number): string | null {
  const dropped = sent - taken;
  if (dropped <= 0) return null;
  const takes = taken === 0 ? "declares no reference slots" : `only takes ${taken} of them`;
  return ` Your pinned workflow ${takes} — ${dropped} will be skipped. Pin a workflow with more reference slots (or switch to Auto), or create one in Settings → Models → ComfyUI.`;
}

export type FigureId = { kind: "subject" } | { kind: "item"; itemId: string };

export interface PlacedFigure {
  id: FigureId;
  placement: Placement;
}

export interface PlacementWrite {
  id: FigureId;
  placement: Placement;
}

const sameFigure = (a: FigureId, b: FigureId): boolean => a.kind === b.kind && (a.kind === "subject" || (b.kind === "item" && a.itemId === b.itemId));

/**
 * The writes of one placement request, the mover first. Centre is exclusive: whoever
 * held it takes the mover's previous placement.
 */
export function placementWrites(figures: readonly PlacedFigure[], mover: FigureId, placement: Placement): PlacementWrite[] {
  const current = figures.find((figure) => sameFigure(figure.id, mover));
  if (current === undefined || (current.placement === placement && placement !== "centre")) return [];
  const writes: PlacementWrite[] = [{ id: mover, placement }];
  if (placement !== "centre") return writes;
  for (const figure of figures) {
    if (!sameFigure(figure.id, mover) && figure.placement === "centre" && current.placement !== "centre") writes.push({ id: figure.id, placement: current.placement });
  }
  return writes;
}
