// The figure-count check's card: its status, the switch and the model download with
// its progress.
import { figcountDownloadModels, figcountSetEnabled, figcountStatus } from "../../bindings/commands";
import type { FigcountDownloadProgress, FigcountStatus } from "../../bindings/types";
import { notifyComfySettingsChanged } from "./comfy_settings_events";
import { PanelStore } from "./panel_store";
import { settled } from "../../ipc/settled";

export interface FigureCountSnapshot {
  status: FigcountStatus | null;
  busy: "none" | "switching" | "downloading";
  error: string | null;
  /** The last download ended in an error, so the button offers a retry. */
  downloadFailed: boolean;
  progress: FigcountDownloadProgress | null;
}

const LOG_TAG = "[FigureCountCard]";

export function installedSize(bytes: number): string {
  return `Models installed (${Math.round(bytes / 1_000_000)} MB)`;
}

export function downloadLine(progress: FigcountDownloadProgress): string {
  return `Downloading ${progress.file} (${progress.fileIndex} of ${progress.fileCount}) — ${Math.round(progress.percent)}%`;
}

export function downloadOffer(path: string): string {
  const folder = path !== "" ? ` (${path})` : "";
  return `Downloads two person-detection models (~350 MB) from Tolvane's servers to the app data folder${folder}. Requires being signed in.`;
}

export class FigureCountController extends PanelStore<FigureCountSnapshot> {
  constructor() {
    super("FigureCountController", { status: null, busy: "none", error: null, downloadFailed: false, progress: null });
  }

  #failure(error: string): string {
    console.error(LOG_TAG, error);
    return error;
  }

  async open(): Promise<void> {
    this.revive();
    const answer = await settled(figcountStatus());
    if (answer.status === "error") this.set({ error: this.#failure(answer.error) });
    else this.set({ status: answer.data });
  }

  /** The latest progress of a running download; others' events before it are ignored. */
  progressed(progress: FigcountDownloadProgress): void {
    if (this.state.busy === "downloading") this.set({ progress });
  }

  async setEnabled(enabled: boolean): Promise<void> {
    if (this.state.busy !== "none") return;
    this.set({ busy: "switching", error: null });
    const answer = await settled(figcountSetEnabled(enabled));
    if (answer.status === "error") return this.set({ busy: "none", error: this.#failure(answer.error) });
    this.set({ busy: "none", status: answer.data });
    notifyComfySettingsChanged();
  }

  async download(): Promise<void> {
    if (this.state.busy !== "none") return;
    this.set({ busy: "downloading", error: null, downloadFailed: false, progress: null });
    const answer = await settled(figcountDownloadModels());
    if (answer.status === "error") {
      return this.set({ busy: "none", progress: null, downloadFailed: true, error: this.#failure(answer.error) });
    }
    this.set({ busy: "none", progress: null, status: answer.data });
    notifyComfySettingsChanged();
  }
}
