// What a row of the workflow library shows, and the names and messages of imports and
// creations.
import type { ComfyModelProfile, ComfyRemoteWorkflowState, ComfyWorkflowInfo, ComfyWorkflowOverride } from "../../bindings/types";
import { effectiveSteps, MAX_STEPS, MIN_STEPS } from "./comfy_steps";

export const UNRECOGNIZED_LABEL = "Unrecognized model";
const FAMILY_LABELS: Record<string, string> = { flux2: "FLUX.2", sdxl: "SDXL" };

/** A workflow without a profile reads as an unknown, unverified model without steps. */
export function profileOf(workflow: ComfyWorkflowInfo): ComfyModelProfile {
  return workflow.profile ?? { family: "unknown", draftSteps: null, finalSteps: null, verified: false };
}

export function familyLabel(family: string): string {
  return FAMILY_LABELS[family] ?? UNRECOGNIZED_LABEL;
}

export function isRecognized(workflow: ComfyWorkflowInfo): boolean {
  return profileOf(workflow).family in FAMILY_LABELS;
}

/** Video workflows belong to the video views, not to this library. */
export function stillWorkflows(workflows: readonly ComfyWorkflowInfo[]): ComfyWorkflowInfo[] {
  return workflows.filter((workflow) => workflow.bindings.outputKind !== "video");
}

/** The collapsed section's summary: how many, and what is chosen. */
export function librarySummary(workflows: readonly ComfyWorkflowInfo[], pinnedId: string | null): string {
  const choice = pinnedId === null ? "Auto" : (workflows.find((workflow) => workflow.id === pinnedId)?.name ?? "pinned");
  return `${workflows.length} · ${choice}`;
}

export type WorkflowTag = "Built-in" | "Verified" | "pinned" | "In ComfyUI";

export function workflowTags(workflow: ComfyWorkflowInfo, pinnedId: string | null, pushState: ComfyRemoteWorkflowState | null): WorkflowTag[] {
  const tags: WorkflowTag[] = [];
  if (workflow.builtin === true) tags.push("Built-in");
  if (profileOf(workflow).verified) tags.push("Verified");
  if (workflow.id === pinnedId) tags.push("pinned");
  if (pushState === "current") tags.push("In ComfyUI");
  return tags;
}

export function workflowSummary(workflow: ComfyWorkflowInfo): string {
  const { bindings } = workflow;
  const parts = [bindings.hasPositive ? "prompt" : "no prompt", bindings.paramsNodes === 1 ? "1 param node" : `${bindings.paramsNodes} param nodes`];
  if (bindings.refSlots.length > 0) parts.push(`refs: ${bindings.refSlots.join(", ")}`);
  if (bindings.hasOutputTag) parts.push("output");
  const summary = parts.join(" · ");
  return workflow.builtin === true ? summary : `${summary} · ${workflow.sha256.slice(0, 12)}`;
}

/** "Draft {n} · Final {n}" with the tiers that have a value, and where they come from; null without any. */
export function stepsLine(workflow: ComfyWorkflowInfo, override: ComfyWorkflowOverride | undefined): { text: string; tooltip: string } | null {
  const profile = profileOf(workflow);
  const steps = effectiveSteps(profile, override);
  const parts: string[] = [];
  if (steps.draft !== null) parts.push(`Draft ${steps.draft}`);
  if (steps.final !== null) parts.push(`Final ${steps.final}`);
  if (parts.length === 0) return null;
  const tooltip = `Detected ${familyLabel(profile.family)}${override !== undefined ? " · your override" : ""}`;
  return { text: parts.join(" · "), tooltip };
}

/** The button that loads a workflow onto the instance, when its state there is known and behind. */
export function pushLabel(state: ComfyRemoteWorkflowState | null): string | null {
  if (state === "absent") return "Load to ComfyUI";
  if (state === "stale") return "Update in ComfyUI";
  return null;
}

/** A step field: empty is no value; anything but a whole number in bounds is invalid. */
export type StepField = { valid: true; value: number | null } | { valid: false };

export function parseStepField(text: string): StepField {
  const trimmed = text.trim();
  if (trimmed === "") return { valid: true, value: null };
  if (!/^\d+$/.test(trimmed)) return { valid: false };
  const value = Number(trimmed);
  return value >= MIN_STEPS && value <= MAX_STEPS ? { valid: true, value } : { valid: false };
}

/** The library name of an imported file: its name without a final ".api.json" or ".json". */
export function importedName(fileName: string): string {
  const stripped = fileName.replace(/\.(api\.)?json$/i, "");
  return stripped === "" ? fileName : stripped;
}

export function importedMessage(name: string, warnings: number): string {
  if (warnings === 0) return `Imported "${name}".`;
  return `Imported "${name}" with ${warnings} ${warnings === 1 ? "warning" : "warnings"}.`;
}

/** The line after a creation, comparing the family the files read as with the one chosen. */
export function createdMessage(created: ComfyWorkflowInfo, chosenFamily: string): string {
  const detected = profileOf(created).family;
  const chosen = familyLabel(chosenFamily);
  if (detected === chosenFamily) return `Created "${created.name}". Load it into ComfyUI from its row below.`;
  if (familyLabel(detected) === UNRECOGNIZED_LABEL) {
    return `Created "${created.name}". The model filenames aren't recognized as ${chosen}, so set Draft/Final steps on its row to turn the Quality control on.`;
  }
  return `Created "${created.name}". Heads up: the model filenames read as ${familyLabel(detected)}, not ${chosen} — double-check the picked files if renders fail.`;
}
