// One combined download progress for the model views of the dashboard and settings.
import type { EngineStatus } from "./engine_status";

export type ModelKey = "llm" | "zarozav" | "voiceClone" | "embedding";

export interface TrackedModel {
  status: EngineStatus["status"];
  pct: number | null;
}

class ModelDownloadTracker {
  #started = false;
  #models = new Map<ModelKey, TrackedModel>();
  #version = 0;
  readonly #listeners = new Set<() => void>();

  get started(): boolean {
    return this.#started;
  }

  markStarted(): void {
    if (this.#started) return;
    this.#started = true;
    this.#bump();
  }

  reset(): void {
    this.#started = false;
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

  getVersion = (): number => this.#version;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  #bump(): void {
    this.#version += 1;
    for (const listener of [...this.#listeners]) listener();
  }
}

export const modelDownloadTracker = new ModelDownloadTracker();
