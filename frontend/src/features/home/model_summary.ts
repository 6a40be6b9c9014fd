// The dashboard's view of the model backends: the four local models with their sizes,
// the rows of the models card and the figures of the set-up banner.
import type { ComfySettings, ModelProviderPublic } from "../../bindings/types";
import type { EngineStatus } from "../engines/engine_status";
import type { ModelKey } from "../engines/model_download_tracker";

export const BANNER_DISMISSED_KEY = "modelsBannerDismissed";

export interface LocalModelSpec {
  key: ModelKey;
  label: string;
  sizeGb: number;
}

export const LOCAL_MODELS: readonly LocalModelSpec[] = [
  { key: "llm", label: "Local AI Chat", sizeGb: 3 },
  { key: "embedding", label: "Local AI Embedding", sizeGb: 4 },
  { key: "zarozav", label: "Standard Text-to-Speech (29 voices)", sizeGb: 0.1 },
  { key: "voiceClone", label: "Enhanced Text-to-Speech", sizeGb: 6 },
];

/** One local model as the dashboard sees it. */
export interface LocalModel extends LocalModelSpec {
  status: EngineStatus["status"];
  pct: number | null;
  /** The user sentence of a failed download or load, while the status is "error". */
  failure: string | null;
}

export function sizeLabel(gb: number): string {
  return `${gb} GB`;
}

export function isInstalled(model: LocalModel): boolean {
  return model.status === "ready" || model.status === "downloaded";
}

export function isBusy(model: LocalModel): boolean {
  return model.status === "downloading" || model.status === "loading" || model.status === "checking";
}

/** Whether "Download all" starts this model's download. */
export function needsDownload(model: LocalModel): boolean {
  if (model.key === "llm") return !(model.status === "ready" || model.status === "downloaded");
  return model.status !== "ready";
}

export type Dot = "ok" | "warning" | "error" | "neutral";

export interface StatusRow {
  label: "Local" | "Remote" | "API";
  detail: string;
  dot: Dot | null;
}

const REMOTE_KINDS = new Set(["vllm", "ollama", "openai_compatible"]);
const API_KINDS = new Set(["openai", "anthropic"]);

function localRow(models: readonly LocalModel[]): StatusRow {
  const installed = models.filter(isInstalled).length;
  let dot: Dot = "neutral";
  if (models.some((model) => model.status === "error")) dot = "error";
  else if (models.some(isBusy)) dot = "warning";
  else if (installed === models.length) dot = "ok";
  return { label: "Local", detail: `${installed} of ${models.length}`, dot };
}

/** The rows of the models card: Local always, Remote and API when any is set up. */
export function statusRows(
  models: readonly LocalModel[],
  providers: readonly ModelProviderPublic[],
  comfy: ComfySettings | null,
  anyPoolDown: boolean,
): StatusRow[] {
  const rows = [localRow(models)];
  const remote = providers.filter((p) => p.enabled && REMOTE_KINDS.has(p.kind)).map((p) => p.label);
  if (comfy !== null && comfy.enabled && comfy.baseUrl.trim() !== "") remote.push("ComfyUI");
  if (remote.length > 0) {
    rows.push({
      label: "Remote",
      detail: remote.length === 1 ? (remote[0] ?? "") : `${remote.length} endpoints`,
      dot: anyPoolDown ? "warning" : "ok",
    });
  }
  const api = providers.filter((p) => p.enabled && API_KINDS.has(p.kind));
  if (api.length > 0) {
    rows.push({ label: "API", detail: api.length === 1 ? (api[0]?.label ?? "") : `${api.length} providers`, dot: null });
  }
  return rows;
}

function gb(sum: number): string {
  return sum.toFixed(1);
}

export type BannerView =
  | { kind: "hidden" }
  | { kind: "complete"; models: readonly LocalModel[]; totalGb: string }
  | {
      kind: "setup";
      models: readonly LocalModel[];
      label: "Downloading models" | "Finish setup";
      missingLine: string | null;
      downloading: boolean;
      sumGb: string;
    };

/** What the set-up banner shows. */
export function bannerView(models: readonly LocalModel[], dismissed: boolean, trackerStarted: boolean): BannerView {
  if (dismissed) return { kind: "hidden" };
  if (models.every(isInstalled)) {
    return { kind: "complete", models, totalGb: gb(models.reduce((sum, m) => sum + m.sizeGb, 0)) };
  }
  const missing = models.filter((model) => !isInstalled(model));
  const busy = models.some(isBusy);
  const sum = missing.reduce((total, m) => total + m.sizeGb, 0);
  return {
    kind: "setup",
    models,
    label: busy ? "Downloading models" : "Finish setup",
    missingLine: `${missing.length} of ${models.length} models still need to be installed (${gb(sum)} GB).`,
    downloading: busy || trackerStarted,
    sumGb: gb(sum),
  };
}

/** When the download tracker starts over: nothing installed yet, or everything installed. */
export function trackerShouldReset(models: readonly LocalModel[]): boolean {
  const noneInstalled = models.every((model) => !isInstalled(model) && !isBusy(model));
  return noneInstalled || models.every(isInstalled);
}
