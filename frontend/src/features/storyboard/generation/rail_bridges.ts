// What the open workspace shows to the compositions rail: each bridge holds one value or
// null and announces changes. A workspace publishes while it is open and null on close.
import type { AssetReferenceImage, StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import type { ShotGenerateParams } from "./shot_generations";

export class RailBridge<T, Name extends string> extends SnapshotStore<T | null> {
  constructor(readonly eventName: Name) {
    super(eventName, () => null);
  }

  override publish(value: T | null): void {
    super.publish(value);
  }
}

/** A render that failed before the native side made a row for it; kept by the open workspace. */
export interface FailedAttempt {
  id: string;
  params: ShotGenerateParams;
  errorMessage: string;
  createdAt: string;
}

export interface ShotTranscript {
  shotId: string;
  displayName: string;
  generations: readonly StoryboardShotGeneration[];
  failures: readonly FailedAttempt[];
  selectedId: string | null;
  chosenId: string | null;
  progressText: string | null;
  loadThumb: (generation: StoryboardShotGeneration) => Promise<string | null>;
  select: (generationId: string) => void;
  retryGeneration: (generationId: string) => void;
  retryFailure: (failureId: string) => void;
  dismissFailure: (failureId: string) => void;
}

/** What a tile of the sheet can do to its image; a sheet published without them shows plain tiles. */
export interface ReferenceTileActions {
  setMain: (imageId: string) => void;
  toggleLocked: (imageId: string) => void;
  delete: (imageId: string) => void;
}

export interface AssetSheet {
  displayName: string;
  sheetLabel: "Reference sheet" | "Establishing set";
  versionNumber: number;
  images: readonly AssetReferenceImage[];
  inFlightCount: number;
  isLoading: boolean;
  imageSrc: (image: AssetReferenceImage) => string | null;
  progressText: string | null;
  select: (imageId: string) => void;
  selectedId?: string | null;
  actions?: ReferenceTileActions;
}

export interface ClipLane {
  title: string;
  clips: readonly StoryboardShotVideoGeneration[];
}

export interface ClipRail {
  displayName: string;
  lanes: readonly ClipLane[];
  chosenId: string | null;
  inFlightCount: number;
  progressText: string | null;
  posterSrc: (clip: StoryboardShotVideoGeneration) => string | null;
}

export const shotTranscriptBridge = new RailBridge<ShotTranscript, "transcript:changed">("transcript:changed");
export const assetSheetBridge = new RailBridge<AssetSheet, "sheet:changed">("sheet:changed");
export const clipRailBridge = new RailBridge<ClipRail, "clips:changed">("clips:changed");
