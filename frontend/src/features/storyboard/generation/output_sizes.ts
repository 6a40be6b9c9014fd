// The output sizes offered for shots, assets and covers, and the pixel size a choice
// renders at.
import type { ComfyQuality } from "../../../bindings/types";

export type SizePreset = "auto" | "portrait" | "square" | "landscape" | "cinema";

export interface PixelSize {
  width: number;
  height: number;
}

export const SIZE_PRESETS: ReadonlyArray<{ id: SizePreset; label: string }> = [
  { id: "auto", label: "Auto" },
  { id: "portrait", label: "Portrait 1024×1536" },
  { id: "square", label: "Square 1024²" },
  { id: "landscape", label: "Landscape 1536×1024" },
  { id: "cinema", label: "Cinema 2.4:1" },
];

const FIXED: Record<Exclude<SizePreset, "auto" | "cinema">, PixelSize> = {
  portrait: { width: 1024, height: 1536 },
  square: { width: 1024, height: 1024 },
  landscape: { width: 1536, height: 1024 },
};

export function isSizePreset(value: unknown): value is SizePreset {
  return SIZE_PRESETS.some((preset) => preset.id === value);
}

/** The presets a picker offers: cinema only where the engine can render it. */
export function offeredSizePresets(cinemaPreset: boolean): ReadonlyArray<{ id: SizePreset; label: string }> {
  return cinemaPreset ? SIZE_PRESETS : SIZE_PRESETS.filter((preset) => preset.id !== "cinema");
}

/** A stored cinema choice without the capability renders as landscape. */
export function effectivePreset(preset: SizePreset, cinemaPreset: boolean): SizePreset {
  return preset === "cinema" && !cinemaPreset ? "landscape" : preset;
}

/** The pixel size of a choice; null leaves the size to the engine. */
export function presetSize(preset: SizePreset, cinemaPreset: boolean, quality: ComfyQuality): PixelSize | null {
  const effective = effectivePreset(preset, cinemaPreset);
  if (effective === "auto") return null;
  if (effective === "cinema") return quality === "final" ? { width: 1920, height: 800 } : { width: 1536, height: 640 };
  return FIXED[effective];
}

export type CoverSize = "auto" | "cinema" | "screen" | "landscape" | "poster" | "plate" | "square";

export const COVER_SIZES: ReadonlyArray<{ id: CoverSize; label: string; size: PixelSize | null }> = [
  { id: "auto", label: "Auto", size: null },
  { id: "cinema", label: "Cinema 2.40:1", size: { width: 1536, height: 640 } },
  { id: "screen", label: "Screen 16:9", size: { width: 1536, height: 864 } },
  { id: "landscape", label: "Landscape 3:2", size: { width: 1536, height: 1024 } },
  { id: "poster", label: "Poster 2:3", size: { width: 1024, height: 1536 } },
  { id: "plate", label: "Book plate 4:5", size: { width: 1024, height: 1280 } },
  { id: "square", label: "Square 1:1", size: { width: 1024, height: 1024 } },
];

export function isCoverSize(value: unknown): value is CoverSize {
  return COVER_SIZES.some((size) => size.id === value);
}

export const QUALITY_TIERS: ReadonlyArray<{ id: ComfyQuality; label: string }> = [
  { id: "draft", label: "Draft" },
  { id: "final", label: "Final" },
];
