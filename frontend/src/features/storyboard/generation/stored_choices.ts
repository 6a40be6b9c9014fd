// The generation choices kept in local storage: the quality tier the workspaces share and
// each kind's output size. A missing, unreadable or unknown value reads as the default.
import type { ComfyQuality } from "../../../bindings/types";
import { isCoverSize, isSizePreset, type CoverSize, type SizePreset } from "./output_sizes";
import { readStoredText, writeStoredText, type TextStorage } from "../stored_text";

export const TIER_KEY = "storyboard:generation:tier";
export const SHOT_SIZE_KEY = "storyboard:shot:size";
export const ASSET_SIZE_KEY = "storyboard:asset:size";
export const COVER_SIZE_KEY = "storyboard:cover:size";

// The tag a value that cannot be kept is warned about under.
const TAG = "generation-choices";

const isTier = (value: unknown): value is ComfyQuality => value === "draft" || value === "final";

export function readTier(storage: TextStorage = localStorage): ComfyQuality {
  const value = readStoredText(storage, TIER_KEY);
  return isTier(value) ? value : "draft";
}

export function writeTier(tier: ComfyQuality, storage: TextStorage = localStorage): void {
  writeStoredText(storage, TIER_KEY, tier, TAG);
}

export function readSizePreset(key: typeof SHOT_SIZE_KEY | typeof ASSET_SIZE_KEY, storage: TextStorage = localStorage): SizePreset {
  const value = readStoredText(storage, key);
  return isSizePreset(value) ? value : "auto";
}

export function writeSizePreset(key: typeof SHOT_SIZE_KEY | typeof ASSET_SIZE_KEY, preset: SizePreset, storage: TextStorage = localStorage): void {
  writeStoredText(storage, key, preset, TAG);
}

export function readCoverSize(storage: TextStorage = localStorage): CoverSize {
  const value = readStoredText(storage, COVER_SIZE_KEY);
  return isCoverSize(value) ? value : "auto";
}

export function writeCoverSize(size: CoverSize, storage: TextStorage = localStorage): void {
  writeStoredText(storage, COVER_SIZE_KEY, size, TAG);
}
