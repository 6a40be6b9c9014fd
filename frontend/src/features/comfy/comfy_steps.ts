// The step counts a workflow renders with at each quality: the user's override for the
// workflow wins over what its model profile detected.
import type { ComfyModelProfile, ComfyWorkflowOverride } from "../../bindings/types";

export const MIN_STEPS = 1;
export const MAX_STEPS = 50;

/** Rounded and clamped into the step bounds; null when missing or not finite. */
export function clampSteps(value: number | null | undefined): number | null {
  if (value === null || value === undefined || !Number.isFinite(value)) return null;
  return Math.min(MAX_STEPS, Math.max(MIN_STEPS, Math.round(value)));
}

export interface EffectiveSteps {
  draft: number | null;
  final: number | null;
}

export function effectiveSteps(
  profile: Pick<ComfyModelProfile, "draftSteps" | "finalSteps"> | null | undefined,
  override: ComfyWorkflowOverride | null | undefined,
): EffectiveSteps {
  return {
    draft: clampSteps(override?.draftSteps ?? profile?.draftSteps),
    final: clampSteps(override?.finalSteps ?? profile?.finalSteps),
  };
}
