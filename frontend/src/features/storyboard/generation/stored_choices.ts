// The generation choices kept in local storage: the quality tier the workspaces share and
// each kind's output size. A missing, unreadable or unknown value reads as the default.
import type { ComfyQuality } from "../../../bindings/types";
import { isCoverSize, isSizePreset, type CoverSize, type SizePreset } from "./output_sizes";

export const TIER_KEY = "storyboard:generation:tier";
export const SHOT_SIZE_KEY = "storyboard:shot:size";
export const ASSET_SIZE_KEY = "storyboard:asset:size";
export const COVER_SIZE_KEY = "storyboard:cover:size";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

function read(storage: Storage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

function write(storage: Storage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch (error) {
    console.warn(`[generation-choices] could not keep ${key}:`, error);
  }
}

const isTier = (value: unknown): value is ComfyQuality => value === "draft" || value === "final";

export function readTier(storage: Storage = localStorage): ComfyQuality {
  const value = read(storage, TIER_KEY);
  return isTier(value) ? value : "draft";
}

export function writeTier(tier: ComfyQuality, storage: Storage = localStorage): void {
  write(storage, TIER_KEY, tier);
}

export function readSizePreset(key: typeof SHOT_SIZE_KEY | typeof ASSET_SIZE_KEY, storage: Storage = localStorage): SizePreset {
  const value = read(storage, key);
  return isSizePreset(value) ? value : "auto";
}

export function writeSizePreset(key: typeof SHOT_SIZE_KEY | typeof ASSET_SIZE_KEY, preset: SizePreset, storage: Storage = localStorage): void {
  write(storage, key, preset);
}

export function readCoverSize(storage: Storage = localStorage): CoverSize {
  const value = read(storage, COVER_SIZE_KEY);
  return isCoverSize(value) ? value : "auto";
}

export function writeCoverSize(size: CoverSize, storage: Storage = localStorage): void {
  write(storage, COVER_SIZE_KEY, size);
}
