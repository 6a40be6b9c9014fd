// The compiled shot's readiness: one row for each thing the prompt kit needs, what is wrong
// with it, and where the user goes to fix it.
import type { PkPreview } from "../../../bindings/types";
import type { RenderEngine } from "../generation/render_engine_service";

export type RowStatus = "ok" | "warn" | "blocking" | "pending";

/** Where a row's "Fix" link leads. */
export type FixTarget = { kind: "asset"; assetId: string } | { kind: "style" };

export interface ReadinessRow {
  label: string;
  status: RowStatus;
  detail: string;
  fix?: FixTarget;
}

/** Whether the pinned workflow refuses compiled shots: it declares slots, or cannot be spliced. */
export function workflowBlocksCompiled(engine: Pick<RenderEngine, "pinnedQuality">): boolean {
  const pinned = engine.pinnedQuality;
  return pinned !== null && (pinned.refSlots.length > 0 || pinned.spliceable === false);
}

export function backendRow(engine: Pick<RenderEngine, "backend" | "pinnedQuality">): ReadinessRow {
  if (engine.backend !== "comfyui") return { label: "Backend", status: "blocking", detail: "Compiled shots render on Your ComfyUI." };
  if (workflowBlocksCompiled(engine)) return { label: "Backend", status: "blocking", detail: "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto." };
  if (engine.pinnedQuality !== null && engine.pinnedQuality.spliceable === null) return { label: "Backend", status: "pending", detail: "Checking the pinned workflow…" };
  return { label: "Backend", status: "ok", detail: "Ready on Your ComfyUI." };
}

const STYLE: FixTarget = { kind: "style" };

export function styleBibleRow(preview: PkPreview | null): ReadinessRow {
  if (preview === null) return { label: "Style bible", status: "pending", detail: "Checked on the first compile.", fix: STYLE };
  if (preview.problem?.type === "missingStyleBible") return { label: "Style bible", status: "blocking", detail: "Not set for this project — nothing compiles without one.", fix: STYLE };
  return { label: "Style bible", status: "ok", detail: "Set for this project.", fix: STYLE };
}

const asset = (assetId: string): FixTarget => ({ kind: "asset", assetId });

export function castRow(preview: PkPreview | null): ReadinessRow {
  const problem = preview?.problem;
  if (problem?.type === "missingSheet") return { label: "Cast sheets", status: "blocking", detail: `${problem.name} needs a reference sheet at this scale — a figure this small can't carry described detail.`, fix: asset(problem.assetId) };
  const cast = (preview?.refs ?? []).filter((ref) => ref.role === "character");
  if (cast.length === 0) return { label: "Cast sheets", status: "ok", detail: "No cast in this shot." };
  const starred = cast.filter((ref) => ref.hasStarredImage).length;
  return { label: "Cast sheets", status: starred === cast.length ? "ok" : "warn", detail: `${starred}/${cast.length} have a starred sheet.` };
}

export function locationRow(preview: PkPreview | null): ReadinessRow {
  const location = preview?.refs.find((ref) => ref.role === "location");
  if (location !== undefined) {
    return location.hasStarredImage
      ? { label: "Location plate", status: "ok", detail: `${location.assetName} — plate chained as a reference.` }
      : { label: "Location plate", status: "warn", detail: `${location.assetName} has no starred plate; the place will drift between shots.`, fix: asset(location.assetId) };
  }
  return { label: "Location plate", status: preview?.problem?.type === "nothingSelected" ? "blocking" : "pending", detail: "No location picked yet." };
}

export function otherProblemRow(preview: PkPreview | null): ReadinessRow | null {
  const problem = preview?.problem;
  if (problem === null || problem === undefined) return null;
  switch (problem.type) {
    case "unstructuredAsset":
      return { label: "Structured details", status: "blocking", detail: `${problem.name} isn’t structured yet — open it in the Library and fill in its fields.`, fix: asset(problem.assetId) };
    case "staleBinding":
      return { label: "Missing binding", status: "blocking", detail: `This shot points at an asset that no longer exists. Pick another ${problem.kind}.` };
    case "lintBlocked": {
      const diagnostics = preview?.error?.type === "lint" ? preview.error.diagnostics : [];
      const first = diagnostics.find((diagnostic) => diagnostic.severity === "block") ?? diagnostics[0];
      return { label: "Wording", status: "blocking", detail: first === undefined ? "A blocking wording rule fired — check the highlighted field above." : `“${first.field}”: ${first.message}` };
    }
    default:
      return null;
  }
}

export function readinessRows(preview: PkPreview | null, engine: Pick<RenderEngine, "backend" | "pinnedQuality">): ReadinessRow[] {
  return [styleBibleRow(preview), locationRow(preview), castRow(preview), backendRow(engine), otherProblemRow(preview)].filter((row): row is ReadinessRow => row !== null);
}

export function previewHint(preview: PkPreview | null): string {
  const other = otherProblemRow(preview);
  if (other !== null) return other.detail;
  const problem = preview?.problem;
  if (problem?.type === "missingStyleBible") return "This project has no style bible yet — the checklist above links to it.";
  if (problem?.type === "missingSheet") return `${problem.name} needs a starred reference sheet at this scale — the checklist above links to it.`;
  if (problem?.type === "nothingSelected") return `Nothing picked for “${problem.field}” yet.`;
  return "Fill in the rows above — the prompt appears here once the shot compiles.";
}
