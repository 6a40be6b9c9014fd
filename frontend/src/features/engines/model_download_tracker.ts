// One combined download progress for the model views of the dashboard and settings.
import { SnapshotStore } from "../../ipc/snapshot_store";
import type { EngineStatus } from "./engine_status";

export type ModelKey = "llm" | "zarozav" | "voiceClone" | "embedding";

export interface TrackedModel {
  status: EngineStatus["status"];
  pct: number | null;
}

/** Its snapshot is a version, raised on every stored change. */
class ModelDownloadTracker extends SnapshotStore<number> {
  #started = false;
  #running = 0;
  #models = new Map<ModelKey, TrackedModel>();

  constructor() {
    super("ModelDownloadTracker", () => 0);
  }

  get started(): boolean {
    return this.#started;
  }

  markStarted(): void {
    if (this.#started) return;
    this.#started = true;
    this.#bump();
  }

  /**
   * Marks the tracker started and runs a download the user asked for. Once every download
   * begun this way has ended, succeeded or failed, the tracker is no longer started: the
   * views then show what the models' statuses say instead of a download still under way.
   */
  async run(download: () => Promise<void>): Promise<void> {
    this.markStarted();
    this.#running += 1;
    try {
      await download();
    } catch (error) {
      console.error("[ModelDownloadTracker] a download failed:", error);
    } finally {
      this.#running -= 1;
      if (this.#running === 0 && this.#started) {
        this.#started = false;
        this.#bump();
      }
    }
  }

  /** Forgets the models; a download still running keeps the tracker started. */
  reset(): void {
    this.#started = this.#running > 0;
    this.#models.clear();
    this.#bump();
  }

  /** Stores only a change, so an unchanged progress event re-renders nothing. */
  updateModel(key: ModelKey, status: EngineStatus["status"], pct: number | null): void {
    const previous = this.#models.get(key);
    if (previous?.status === status && previous.pct === pct) return;
    this.#models.set(key, { status, pct });
    this.#bump();
  }

  getModel(key: ModelKey): TrackedModel | null {
    return this.#models.get(key) ?? null;
  }

  getVersion = (): number => this.getSnapshot();

  #bump(): void {
    this.publish(this.state + 1);
  }
}

export const modelDownloadTracker = new ModelDownloadTracker();
