// Saves one open file after the user stops typing, at once when asked (file switch, mode
// switch, quit) and again after a failure: a failed save keeps the edits and retries
// until one lands, also after the view that made them has closed.
import { registerPendingSave } from "../shell/pending_saves";
import { errorText } from "../shell/error_sentences";

export interface SaveStatus {
  isSaving: boolean;
  lastSaved: Date | null;
  error: string | null;
}

/** The timers and the time the controller reads; tests drive their own. */
export interface SaveClock {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): Date;
}

export const SYSTEM_CLOCK: SaveClock = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => new Date(),
};

export const SAVE_DELAY_MS = 2000;
export const RETRY_DELAY_MS = 5000;

export interface SaveControllerOptions<S> {
  registryKey: string;
  logTag: string;
  /** The snapshot to write, made off the page where it can be (a debounced save). */
  serialize: () => Promise<S>;
  /** The same snapshot made at once (flush and close never wait on a worker). */
  serializeSync: () => S;
  /** Writes a snapshot; rejects with the reason it could not. */
  write: (snapshot: S) => Promise<unknown>;
  onStatusChange?: (status: SaveStatus) => void;
  onAfterSave?: () => void;
  /** Called when the edits of a closed view could not be written; they are retried. */
  onClosedSaveFailed?: (message: string) => void;
  clock?: SaveClock;
  delayMs?: number;
  retryMs?: number;
  register?: typeof registerPendingSave;
}

export class SaveController<S> {
  readonly #options: SaveControllerOptions<S>;
  readonly #clock: SaveClock;
  readonly #unregister: () => void;
  #timer: unknown = null;
  #dirty = false;
  #editVersion = 0;
  #queuedVersion = -1;
  #queue: Promise<unknown> = Promise.resolve();
  #disposed = false;
  // What a closed view left unsaved; written until a write succeeds.
  #orphan: { snapshot: S } | null = null;

  constructor(options: SaveControllerOptions<S>) {
    this.#options = options;
    this.#clock = options.clock ?? SYSTEM_CLOCK;
    this.#unregister = (options.register ?? registerPendingSave)(
      options.registryKey,
      () => this.flush(),
      () => this.#dirty || this.#orphan !== null,
    );
  }

  get isDirty(): boolean {
    return this.#dirty;
  }

  /** Every change of the document. */
  noteEdit(): void {
    if (this.#disposed) return;
    this.#dirty = true;
    this.#editVersion += 1;
    this.#schedule(this.#options.delayMs ?? SAVE_DELAY_MS);
  }

  /** Forgets that there is anything to save (the content was just loaded). */
  markClean(): void {
    this.#dirty = false;
  }

  /** Saves at once when there is anything unsaved; rejects when that save fails. */
  async flush(): Promise<void> {
    this.#cancel();
    if (this.#orphan !== null) return this.#writeOrphan();
    if (!this.#dirty || this.#disposed) return;
    const version = this.#editVersion;
    const snapshot = this.#options.serializeSync();
    this.#dirty = false;
    try {
      await this.#enqueue(version, snapshot);
      this.#saved();
    } catch (error) {
      console.error(`${this.#options.logTag} Flush save failed:`, error);
      this.#dirty = true;
      this.#failed(error);
      throw error;
    }
  }

  /** The view closes: unsaved edits are written now, and retried until they are. */
  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#cancel();
    if (!this.#dirty) {
      this.#unregister();
      return;
    }
    this.#orphan = { snapshot: this.#options.serializeSync() };
    this.#writeOrphan().catch(() => {});
  }

  async #writeOrphan(): Promise<void> {
    const orphan = this.#orphan;
    if (orphan === null) return;
    try {
      await this.#enqueue(this.#editVersion, orphan.snapshot, { force: true });
      this.#orphan = null;
      this.#unregister();
    } catch (error) {
      console.error(`${this.#options.logTag} Unmount save failed:`, error);
      this.#options.onClosedSaveFailed?.(errorText(error));
      this.#schedule(this.#options.retryMs ?? RETRY_DELAY_MS);
      throw error;
    }
  }

  async #debouncedSave(): Promise<void> {
    if (this.#orphan !== null) return this.#writeOrphan().catch(() => {});
    if (!this.#dirty || this.#disposed) return;
    this.#report({ isSaving: true, lastSaved: null, error: null });
    const version = this.#editVersion;
    try {
      const snapshot = await this.#options.serialize();
      // A flush or close meanwhile wrote a newer snapshot.
      if (this.#disposed) return;
      await this.#enqueue(version, snapshot);
      if (version === this.#editVersion) this.#dirty = false;
      this.#saved();
    } catch (error) {
      console.error(`${this.#options.logTag} Save failed:`, error);
      this.#failed(error);
    }
  }

  // One document's writes go one after another, and an older snapshot never follows a newer one.
  #enqueue(version: number, snapshot: S, { force = false } = {}): Promise<unknown> {
    if (!force && version < this.#queuedVersion) return this.#queue;
    this.#queuedVersion = Math.max(version, this.#queuedVersion);
    const write = this.#queue.catch(() => {}).then(() => this.#options.write(snapshot));
    this.#queue = write;
    return write;
  }

  #saved(): void {
    this.#report({ isSaving: false, lastSaved: this.#clock.now(), error: null });
    this.#options.onAfterSave?.();
  }

  #failed(error: unknown): void {
    this.#report({ isSaving: false, lastSaved: null, error: errorText(error) });
    this.#schedule(this.#options.retryMs ?? RETRY_DELAY_MS);
  }

  #report(status: SaveStatus): void {
    if (!this.#disposed) this.#options.onStatusChange?.(status);
  }

  #schedule(ms: number): void {
    this.#cancel();
    this.#timer = this.#clock.setTimeout(() => {
      this.#timer = null;
      void this.#debouncedSave();
    }, ms);
  }

  #cancel(): void {
    if (this.#timer !== null) this.#clock.clearTimeout(this.#timer);
    this.#timer = null;
  }
}
