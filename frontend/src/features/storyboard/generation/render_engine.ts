// Where a render runs and what that engine lets the composers offer: the choice follows
// the saved ComfyUI settings, and a pinned workflow narrows the quality controls.
import type { ComfySettings, ComfyWorkflowInfo } from "../../../bindings/types";
import { effectiveSteps, type EffectiveSteps } from "../../comfy/comfy_steps";

export type RenderBackend = "comfyui" | "cloud";
export type GenerationKind = "shot" | "asset";
export type PromptMode = "freeform" | "compiled";

export function backendOf(settings: Pick<ComfySettings, "enabled" | "baseUrl"> | null): RenderBackend {
  return settings !== null && settings.enabled && settings.baseUrl.trim() !== "" ? "comfyui" : "cloud";
}

/** The engine's name on screen; a stored name the interface does not know is shown as it is. */
export function backendDisplayName(backend: string): string {
  if (backend === "comfyui") return "Your ComfyUI";
  if (backend === "cloud") return "Tolvane Cloud";
  return backend;
}

export interface PinnedQuality {
  steps: EffectiveSteps;
  hasTurbo: boolean;
  refSlots: readonly string[];
  /** Null while the answer is not in, or when asking failed. */
  spliceable: boolean | null;
}

export function pinnedQualityOf(settings: ComfySettings, workflow: ComfyWorkflowInfo, spliceable: boolean | null): PinnedQuality {
  return {
    steps: effectiveSteps(workflow.profile, settings.workflowOverrides?.[workflow.id]),
    hasTurbo: workflow.bindings.hasTurbo === true,
    refSlots: workflow.bindings.refSlots,
    spliceable,
  };
}

export interface Capabilities {
  style: boolean;
  size: boolean;
  qualityTier: boolean;
  cinemaPreset: boolean;
  seed: boolean;
}

export function capabilitiesOf(backend: RenderBackend, kind: GenerationKind, mode: PromptMode, pinned: PinnedQuality | null): Capabilities {
  const comfy = backend === "comfyui";
  const tierMeaningful = pinned === null || pinned.steps.draft !== null || pinned.steps.final !== null || pinned.hasTurbo;
  return {
    style: kind === "shot" && mode === "freeform",
    size: mode === "freeform",
    qualityTier: comfy && tierMeaningful && !(kind === "asset" && mode === "compiled"),
    cinemaPreset: comfy && kind === "shot",
    seed: kind === "asset" || comfy,
  };
}

export function badgeLabel(backend: RenderBackend, pinnedWorkflowName: string | null): string {
  if (backend === "cloud") return "via Tolvane Cloud";
  const name = pinnedWorkflowName === null || pinnedWorkflowName.trim() === "" ? "Auto" : pinnedWorkflowName;
  return `via Your ComfyUI · ${name}`;
}

/** What the quality tier changes, in words; `pinned` is false when no workflow is pinned. */
export function qualityHint(pinned: boolean, steps: EffectiveSteps | null): string {
  if (!pinned) return "Steps come from whichever workflow renders the shot.";
  const parts: string[] = [];
  if (steps?.draft != null) parts.push(`Draft ${steps.draft}`);
  if (steps?.final != null) parts.push(`Final ${steps.final}`);
  if (parts.length === 0) return "This workflow's own step count is used for both; Final bypasses its Turbo LoRA.";
  return `${parts.join(" · ")} for the pinned workflow.`;
}
