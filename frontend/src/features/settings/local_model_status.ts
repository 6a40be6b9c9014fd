// What a local model card shows of its model's status: the label, the dot, the bar and
// whether a download is offered. The speech engines have no "downloaded" state and say
// "Checking..." where the other models already count a check as part of the download.
import type { EngineStatus } from "../engines/engine_status";
import type { TrackedModel } from "../engines/model_download_tracker";
import { CODEC_MIN_RAM_GB } from "../gpu/memory_state";

export type StatusWording = "llm" | "embedding" | "speech";

export type StatusTag = EngineStatus["status"];

export interface ShownStatus {
  status: StatusTag;
  pct: number | null;
}

const livePct = (status: EngineStatus): number | null => (status.status === "downloading" ? status.pct : null);

/**
 * The service's status, except that an idle service gives way to what the download tracker
 * remembers: a status that is still arriving must not hide a download in progress.
 */
export function shownStatus(live: EngineStatus, tracked: TrackedModel | null): ShownStatus {
  const status = live.status === "idle" && tracked !== null ? tracked.status : live.status;
  return { status, pct: live.status === "downloading" ? live.pct : (tracked?.pct ?? null) };
}

/** Whether the page tells the tracker of a status: every change, but not an idle one it merely opened on. */
export function shouldReport(previous: ShownStatus | null, live: EngineStatus): boolean {
  const pct = livePct(live);
  if (previous === null) return live.status !== "idle";
  return previous.status !== live.status || previous.pct !== pct;
}

export function reportedStatus(live: EngineStatus): ShownStatus {
  return { status: live.status, pct: livePct(live) };
}

const downloadingLabel = (pct: number | null) => (pct === null ? "Downloading..." : `Downloading ${Math.round(pct)}%`);

export function statusLabel(wording: StatusWording, shown: ShownStatus, errorMessage: string | null): string {
  const speech = wording === "speech";
  switch (shown.status) {
    case "idle":
      return wording === "llm" ? "Not loaded" : "Not downloaded";
    case "checking":
      return speech ? "Checking..." : downloadingLabel(shown.pct);
    case "downloading":
      return speech ? `Downloading ${Math.round(shown.pct ?? 0)}%` : downloadingLabel(shown.pct);
    case "downloaded":
      return speech ? "Unknown" : "Downloaded";
    case "loading":
      return "Loading...";
    case "ready":
      return "Ready";
    case "error":
      return `Error: ${errorMessage ?? ""}`;
    default:
      return "Unknown";
  }
}

export type DotColour = "green" | "pulsing-yellow" | "red" | "grey";

export function dotColour(status: StatusTag): DotColour {
  if (status === "ready" || status === "downloaded") return "green";
  if (status === "checking" || status === "downloading" || status === "loading") return "pulsing-yellow";
  if (status === "error") return "red";
  return "grey";
}

/** The bar is shown only while a download is known to be under way. */
export function showsProgress(shown: ShownStatus): boolean {
  return shown.pct !== null && shown.pct < 100;
}

const BUSY_OR_DONE: Record<StatusWording, readonly StatusTag[]> = {
  llm: ["ready", "downloaded", "checking", "downloading", "loading"],
  embedding: ["ready", "downloaded", "checking", "downloading", "loading"],
  speech: ["ready", "downloading", "loading"],
};

export function offersDownload(wording: StatusWording, status: StatusTag): boolean {
  return !BUSY_OR_DONE[wording].includes(status);
}

/** The RAM note of the voice-cloning card, or null when the machine may run it. */
export function voiceCloneRamNote(hasRamTier: boolean, canUseVoiceClone: boolean, totalRamGb: number, installed: boolean): string | null {
  if (!hasRamTier || canUseVoiceClone) return null;
  const size = totalRamGb > 0 ? ` (this computer has ${totalRamGb} GB)` : "";
  const downloaded = installed ? " It is downloaded but can't run here — delete it from the ⋯ menu to free the space." : "";
  return `Voice cloning needs at least ${CODEC_MIN_RAM_GB} GB of RAM${size}.${downloaded}`;
}
