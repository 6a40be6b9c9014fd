// What the shot workspace sends: the parameters of a new generation or a retry, which still
// the stage shows, and the sentences around the Send button.
import type { ComfyQuality, StoryboardShotGeneration } from "../../../bindings/types";
import type { Capabilities, PromptMode } from "../generation/render_engine";
import { presetSize, type SizePreset } from "../generation/output_sizes";
import type { ShotGenerateParams } from "../generation/shot_generations";
import { CAMERA_HEIGHTS, FRAMINGS, labelOf, SUBJECT_SCALES } from "./freeform_vocabulary";
import type { ShotEdits } from "./shot_edits";

export interface OutputChoices {
  mode: PromptMode;
  prompt: string;
  capabilities: Capabilities;
  sizePreset: SizePreset;
  tier: ComfyQuality;
  lockedSeed: number | null;
}

/** A compiled shot sends no prompt of its own: the native side compiles it from the stored plan. */
export function generateParams({ mode, prompt, capabilities, sizePreset, tier, lockedSeed }: OutputChoices): ShotGenerateParams {
  const params: ShotGenerateParams = { prompt: mode === "compiled" ? "" : prompt };
  const size = capabilities.size ? presetSize(sizePreset, capabilities.cinemaPreset, tier) : null;
  if (size !== null) Object.assign(params, size);
  if (capabilities.seed && lockedSeed !== null) params.seed = lockedSeed;
  if (capabilities.qualityTier) params.quality = tier;
  if (mode === "compiled") params.promptkit = true;
  return params;
}

/** Re-renders a row with its own prompt, size and seed over today's choices; null for a freeform row without a prompt. */
export function retryParams(row: StoryboardShotGeneration, current: ShotGenerateParams, mode: PromptMode): ShotGenerateParams | null {
  if (mode === "freeform" && (row.promptUsed ?? "").trim() === "") return null;
  return {
    ...current,
    prompt: mode === "freeform" ? (row.promptUsed ?? "") : "",
    ...(row.width != null && row.height != null ? { width: row.width, height: row.height } : {}),
    ...(row.seedUsed != null ? { seed: row.seedUsed } : {}),
  };
}

/** A failed attempt retried in compiled mode takes its size from the compiled plan again. */
export function failureRetryParams(params: ShotGenerateParams, mode: PromptMode): ShotGenerateParams {
  if (mode !== "compiled") return params;
  const { width: _width, height: _height, ...rest } = params;
  return { ...rest, prompt: "", promptkit: true };
}

/** A shot without a rendered still shows its newest row: a render under way, or one that failed or was interrupted. */
export function shownGeneration(rows: readonly StoryboardShotGeneration[], selectedId: string | null): StoryboardShotGeneration | null {
  return rows.find((row) => row.id === selectedId) ?? rows.find((row) => row.status === "rendered") ?? rows[0] ?? null;
}

export function sendTitle(inFlight: boolean, canSend: boolean, mode: PromptMode): string {
  if (inFlight) return "Already generating — wait for it to finish";
  return !canSend && mode === "freeform" ? "Compose a prompt before generating" : "Generate a new shot image (⌘/Ctrl+Enter)";
}

export function referenceCountHint(count: number): string {
  return count === 0 ? "No reference images attached." : count === 1 ? "Sends 1 reference image." : `Sends ${count} reference images.`;
}

/** The labels of the framing prefixes that are on, in prompt order. */
export function framingSummary(edits: Pick<ShotEdits, "framing" | "cameraHeight" | "subjectScale">): string[] {
  return [edits.framing !== "none" ? labelOf(FRAMINGS, edits.framing) : "", edits.cameraHeight !== "none" ? labelOf(CAMERA_HEIGHTS, edits.cameraHeight) : "", edits.subjectScale !== "none" ? labelOf(SUBJECT_SCALES, edits.subjectScale) : ""].filter(Boolean);
}
