// What a render's progress reads as: the stage label, with the step count or the queue
// position when the native side knows them.
import type { ComfyProgress } from "../../../bindings/types";

const STAGE_LABELS: Record<string, string> = {
  uploading_refs: "Uploading references",
  queued: "Queued",
  running: "Rendering",
  downloading: "Downloading",
  done: "Done",
  error: "Failed",
};

/** A stage the interface does not know is shown as the native side named it. */
export function stageLabel(stage: string): string {
  return STAGE_LABELS[stage] ?? stage;
}

export function isTerminalStage(stage: string): boolean {
  return stage === "done" || stage === "error";
}

export function progressText(progress: Pick<ComfyProgress, "stage" | "step" | "totalSteps" | "queuePosition"> | null): string | null {
  if (progress === null) return null;
  const label = stageLabel(progress.stage);
  if (progress.step !== null && progress.totalSteps !== null && progress.totalSteps > 0) return `${label} ${progress.step}/${progress.totalSteps}`;
  if (progress.stage === "queued" && progress.queuePosition !== null && progress.queuePosition > 0) return `${label} · ${progress.queuePosition} in queue`;
  return label;
}
