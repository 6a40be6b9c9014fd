// Saves one open document as its editor JSON and its text together, 2000 ms after the
// last edit and at once when the view flushes (file switch, mode switch, quit). A save
// that fails keeps the document dirty and tries again on its own after a while, so
// edits are never dropped, also after the view has closed; the status says so meanwhile.
import { saveFileWithDualFormat } from "../../bindings/commands";
import { registerPendingSave } from "../shell/pending_saves";

export interface SaveStatus {
  isSaving: boolean;
  lastSaved: Date | null;
  error: string | null;
}

export interface SerializedDocument {
  jsonContent: string;
  markdownContent: string;
}

export interface SaveClock {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  now: () => Date;
}

export interface DocumentSaveOptions {
  projectId: string;
  filePath: string;
  registryKey: string;
  logTag: string;
  verboseLogging?: boolean;
  serialize: () => Promise<SerializedDocument>;
  serializeSync: () => SerializedDocument;
  onStatusChange?: (status: SaveStatus) => void;
  onAfterSave?: () => void;
  debounceMs?: number;
  /** The first wait before a failed save is tried again; it doubles up to `maxRetryMs`. */
  retryMs?: number;
  maxRetryMs?: number;
  clock?: SaveClock;
}

export const SAVE_DEBOUNCE_MS = 2000;
export const SAVE_RETRY_MS = 5000;
export const SAVE_MAX_RETRY_MS = 60000;

const SYSTEM_CLOCK: SaveClock = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => new Date(),
};

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class DocumentSaveController {
  readonly #options: DocumentSaveOptions;
  readonly #clock: SaveClock;
  readonly #unregister: () => void;
  #timer: unknown = null;
  #retryDelay: number;
  #dirty = false;
  #editVersion = 0;
  #disposed = false;
  // Writes of one document run one after another, and a snapshot older than one
  // already written is dropped, so the newest text is the one left on disk.
  #queue: Promise<void> = Promise.resolve();
  #snapshots = 0;
  #written = 0;
  #closing: { sequence: number; serialized: SerializedDocument } | null = null;

  constructor(options: DocumentSaveOptions) {
    this.#options = options;
    this.#clock = options.clock ?? SYSTEM_CLOCK;
    this.#retryDelay = options.retryMs ?? SAVE_RETRY_MS;
    this.#unregister = registerPendingSave(options.registryKey, this.flush, () => this.#dirty);
  }

  get isDirty(): boolean {
    return this.#dirty;
  }

  noteEdit(): void {
    if (this.#disposed) return;
    this.#dirty = true;
    this.#editVersion += 1;
    this.#retryDelay = this.#options.retryMs ?? SAVE_RETRY_MS;
    this.#schedule(this.#options.debounceMs ?? SAVE_DEBOUNCE_MS);
  }

  markClean(): void {
    this.#dirty = false;
  }

  readonly flush = (): Promise<void> | undefined => {
    if (this.#closing !== null) return this.#writeClosing();
    this.#cancelTimer();
    if (!this.#dirty || this.#disposed) return undefined;
    this.#log(`Flush save: path=${this.#options.filePath}`);
    const snapshot = this.#snapshot(this.#options.serializeSync());
    this.#dirty = false;
    return this.#write(snapshot).then(
      (written) => {
        if (written) this.#log(`Flush save complete: path=${this.#options.filePath}`);
        this.#saved();
      },
      (error: unknown) => {
        console.error(`${this.#options.logTag} Flush save failed:`, error);
        this.#dirty = true;
        this.#failed(error);
      },
    );
  };

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#cancelTimer();
    if (this.#dirty) {
      this.#log(`Unmount save (unsaved changes): path=${this.#options.filePath}`);
      this.#closing = this.#snapshot(this.#options.serializeSync());
      void this.#writeClosing();
      return;
    }
    this.#log(`Unmount: no unsaved changes, skipping save for path=${this.#options.filePath}`);
    this.#unregister();
  }

  // The closed view's last edits: written until a write lands, counted as unsaved and
  // tried again by a flush meanwhile; the entry leaves the registry once they are on disk.
  #writeClosing(): Promise<void> {
    const closing = this.#closing;
    if (closing === null) return Promise.resolve();
    this.#cancelTimer();
    return this.#write(closing).then(
      () => {
        this.#closing = null;
        this.#dirty = false;
        this.#unregister();
      },
      (error: unknown) => {
        console.error(`${this.#options.logTag} Unmount save failed:`, error);
        this.#timer = this.#clock.setTimeout(() => {
          this.#timer = null;
          void this.#writeClosing();
        }, this.#retryDelay);
        this.#retryDelay = Math.min(this.#retryDelay * 2, this.#options.maxRetryMs ?? SAVE_MAX_RETRY_MS);
      },
    );
  }

  async #debouncedSave(): Promise<void> {
    this.#timer = null;
    if (!this.#dirty || this.#disposed) return;
    this.#log(`Auto-save: path=${this.#options.filePath}`);
    this.#report({ isSaving: true, lastSaved: null, error: null });
    const version = this.#editVersion;
    const sequence = this.#nextSequence();
    try {
      const serialized = await this.#options.serialize();
      // Once disposed, the final save has already written a newer snapshot.
      if (this.#disposed) return;
      await this.#write({ sequence, serialized });
      if (this.#editVersion === version) this.#dirty = false;
      this.#log(`Auto-save complete: path=${this.#options.filePath}`);
      this.#saved();
    } catch (error) {
      console.error(`${this.#options.logTag} Save failed:`, error);
      this.#failed(error);
    }
  }

  #snapshot(serialized: SerializedDocument): { sequence: number; serialized: SerializedDocument } {
    return { sequence: this.#nextSequence(), serialized };
  }

  #nextSequence(): number {
    this.#snapshots += 1;
    return this.#snapshots;
  }

  /** Resolves true when written, false when a newer snapshot made it unnecessary. */
  #write({ sequence, serialized }: { sequence: number; serialized: SerializedDocument }): Promise<boolean> {
    const run = async (): Promise<boolean> => {
      if (sequence < this.#written) return false;
      const { projectId, filePath } = this.#options;
      const result = await saveFileWithDualFormat(projectId, filePath, serialized.jsonContent, serialized.markdownContent);
      if (result.status === "error") throw new Error(result.error);
      this.#written = sequence;
      return true;
    };
    const write = this.#queue.then(run);
    this.#queue = write.then(
      () => undefined,
      () => undefined,
    );
    return write;
  }

  #saved(): void {
    this.#retryDelay = this.#options.retryMs ?? SAVE_RETRY_MS;
    this.#report({ isSaving: false, lastSaved: this.#clock.now(), error: null });
    this.#options.onAfterSave?.();
  }

  #failed(error: unknown): void {
    this.#report({ isSaving: false, lastSaved: null, error: messageOf(error) });
    if (this.#disposed || !this.#dirty || this.#timer !== null) return;
    this.#schedule(this.#retryDelay);
    this.#retryDelay = Math.min(this.#retryDelay * 2, this.#options.maxRetryMs ?? SAVE_MAX_RETRY_MS);
  }

  #schedule(ms: number): void {
    this.#cancelTimer();
    this.#timer = this.#clock.setTimeout(() => void this.#debouncedSave(), ms);
  }

  #cancelTimer(): void {
    if (this.#timer === null) return;
    this.#clock.clearTimeout(this.#timer);
    this.#timer = null;
  }

  #report(status: SaveStatus): void {
    this.#options.onStatusChange?.(status);
  }

  #log(line: string): void {
    if (this.#options.verboseLogging === true) console.info(`${this.#options.logTag} ${line}`);
  }
}
