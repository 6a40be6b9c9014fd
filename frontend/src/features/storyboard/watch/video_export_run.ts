// One storyboard video export at a time: the save dialog, a fresh run id, the native
// export and the progress events of that run, ending done (with the result) or in error.
import { exportStoryboardVideo, type Result } from "../../../bindings/commands";
import type { ExportStoryboardVideoInput, ExportStoryboardVideoResult, StoryboardVideoShot, VideoExportProgress } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { saveDialog, type SaveDialogOptions } from "../../../ipc/facilities";
import { listen, type Unlisten } from "../../../ipc/native_channel";
import { userMessage } from "../../shell/error_sentences";
import { DEFAULT_SHOT_SECS, resolutionSize } from "./export_payload";

export type ExportPhase = "idle" | "preparing" | "encoding" | "done" | "error";

export interface ExportRunState {
  phase: ExportPhase;
  percent: number;
  message: string;
  result: ExportStoryboardVideoResult | null;
  error: string | null;
}

export const NO_SHOTS_TO_EXPORT = "No shots with a chosen image to export.";

export const SAVE_OPTIONS: SaveDialogOptions = {
  title: "Export storyboard video",
  defaultPath: "storyboard.mp4",
  filters: [{ name: "MP4 Video", extensions: ["mp4"] }],
};

export interface ExportRunDeps {
  chooseOutput: (options: SaveDialogOptions) => Promise<string | null>;
  exportVideo: (input: ExportStoryboardVideoInput) => Promise<Result<ExportStoryboardVideoResult>>;
  onProgress: (handler: (progress: VideoExportProgress) => void) => Promise<Unlisten>;
  newRunId: () => string;
}

const IDLE: ExportRunState = { phase: "idle", percent: 0, message: "", result: null, error: null };

export class VideoExportRun extends SnapshotStore<ExportRunState> {
  readonly #deps: ExportRunDeps;
  #runId: string | null = null;
  #busy = false;

  constructor(
    deps: ExportRunDeps = {
      chooseOutput: async (options) => {
        const chosen = await saveDialog(options);
        return typeof chosen === "string" ? chosen : null;
      },
      exportVideo: exportStoryboardVideo,
      onProgress: (handler) => listen("video-export-progress", handler),
      newRunId: () => crypto.randomUUID(),
    },
  ) {
    super("VideoExportRun", () => IDLE);
    this.#deps = deps;
  }

  get running(): boolean {
    return this.state.phase === "preparing" || this.state.phase === "encoding";
  }

  /** Back to idle ("Try again", or closing the dialog); not while an export runs. */
  reset(): void {
    if (this.running) return;
    this.#set(IDLE);
  }

  async run(projectId: string, shots: readonly StoryboardVideoShot[], resolution: string): Promise<void> {
    if (this.#busy) return;
    if (shots.length === 0) {
      this.#set({ ...IDLE, phase: "error", error: NO_SHOTS_TO_EXPORT });
      return;
    }
    this.#busy = true;
    let unlisten: Unlisten | null = null;
    try {
      let outputPath: string | null;
      try {
        outputPath = await this.#deps.chooseOutput(SAVE_OPTIONS);
      } catch (error) {
        this.#fail(error);
        return;
      }
      if (outputPath === null || outputPath === "") return;
      const runId = this.#deps.newRunId();
      this.#runId = runId;
      this.#set({ ...IDLE, phase: "preparing", percent: 0, message: "Preparing…" });
      unlisten = await this.#deps.onProgress((progress) => this.#progress(progress));
      const { width, height } = resolutionSize(resolution);
      const result = await this.#deps.exportVideo({
        projectId,
        outputPath,
        shots: [...shots],
        runId,
        options: { width, height, fps: null, defaultShotSecs: DEFAULT_SHOT_SECS, videoCodec: null, audioCodec: null },
      });
      if (result.status === "ok") this.#set({ phase: "done", percent: 100, message: "Export complete", result: result.data, error: null });
      else this.#fail(result.error);
    } catch (error) {
      this.#fail(error);
    } finally {
      unlisten?.();
      this.#runId = null;
      this.#busy = false;
    }
  }

  // Events of another run are not ours; one without a run id is taken as ours.
  #progress(progress: VideoExportProgress): void {
    if (!this.running) return;
    const runId = progress.runId ?? null;
    if (runId !== null && runId !== this.#runId) return;
    this.#set({ ...this.state, phase: progress.stage === "encoding" ? "encoding" : "preparing", percent: progress.percent, message: progress.message ?? "" });
  }

  // The raw text goes to the log; the dialog shows its user sentence.
  #fail(error: unknown): void {
    console.error("[VideoExportRun] the export failed:", error);
    this.#set({ ...IDLE, phase: "error", error: userMessage(error) });
  }

  #set(next: ExportRunState): void {
    this.publish(next);
  }
}

export const videoExportRun = new VideoExportRun();
