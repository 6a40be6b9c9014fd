// The shot composer's output choices: quality tier and size preset, remembered across shots,
// and the seed locked for this visit.
import { useState } from "react";
import type { ComfyQuality } from "../../../bindings/types";
import type { SizePreset } from "../generation/output_sizes";
import { readSizePreset, readTier, SHOT_SIZE_KEY, writeSizePreset, writeTier } from "../generation/stored_choices";

export interface OutputChoiceState {
  tier: ComfyQuality;
  sizePreset: SizePreset;
  lockedSeed: number | null;
  pickTier: (tier: ComfyQuality) => void;
  pickSize: (preset: SizePreset) => void;
  setLockedSeed: (seed: number | null) => void;
}

export function useOutputChoices(): OutputChoiceState {
  const [tier, setTier] = useState(() => readTier());
  const [sizePreset, setSizePreset] = useState<SizePreset>(() => readSizePreset(SHOT_SIZE_KEY));
  const [lockedSeed, setLockedSeed] = useState<number | null>(null);
  return {
    tier,
    sizePreset,
    lockedSeed,
    setLockedSeed,
    pickTier: (quality) => {
      setTier(quality);
      writeTier(quality);
    },
    pickSize: (preset) => {
      setSizePreset(preset);
      writeSizePreset(SHOT_SIZE_KEY, preset);
    },
  };
}
