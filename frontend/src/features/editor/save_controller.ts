// Saves one open file 2000 ms after the last edit, at least every 5000 ms while edits keep
// coming (steady typing never waits for a pause to reach the disk), and at once when its
// view flushes (file switch, mode switch, quit) or closes. A save that fails keeps the edits dirty,
// says so and tries again on its own, backing off while the failure lasts, so edits are
// never dropped, also after the view that made them has closed. A rename of the file moves
// the saving with it (document_moves).
import { getFileContent, saveFileWithDualFormat } from "../../bindings/commands";
import { fileNameOf } from "../shell/path_names";
import { type Failure, thrownFailure } from "../../ipc/command_failure";
import { failureOf, failureSentence } from "../shell/error_sentences";
import { registerPendingSave } from "../shell/pending_saves";
import { ToastService } from "../shell/toast_service";
import { registerMovableDocument, type MovableDocument } from "./document_moves";

export interface SaveStatus {
  isSaving: boolean;
  lastSaved: Date | null;
  /** The last save's failure, with the kind and record it came with. */
  error: Failure | null;
}

/** What a view shows when the edits it left behind on closing could not be written yet. */
export function closedSaveToast(failure: Failure, filePath: string): void {
  ToastService.show(`Could not save ${fileNameOf(filePath)}: ${failureSentence(failure)} Retrying…`, 6000);
}

/** What a view tells the writer when a save wrote their edits over another program's change of the file. */
export function outsideChangeMessage(fileName: string): string {
  return `Another program changed ${fileName} while you had unsaved edits. Your edits were kept and replaced that change.`;
}

export function outsideChangeToast(filePath: string): void {
  ToastService.show(outsideChangeMessage(fileNameOf(filePath)), 8000);
}

/** A document as its editor JSON and its text (markdown, or Fountain for a screenplay). */
export interface SerializedDocument {
  jsonContent: string;
  markdownContent: string;
}

/** The timers and the time the controller reads; tests drive their own. */
export interface SaveClock {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  now: () => Date;
}

/** Saves at once; answers the pending write, or nothing when there is nothing to save.
 *  The write rejects when it fails (the edits stay dirty and are tried again). */
export type FlushSave = () => Promise<void> | undefined;

/** Checks, before each write, that the file still holds what the view loaded or last wrote. */
export interface DiskCheck<S> {
  /** The text the view loaded, or the one on disk under edits it took over. */
  loaded: string;
  /** The file's text now; rejects when it cannot be read (a file that is gone is written again without a word). */
  read: (filePath: string) => Promise<string>;
  /** The text a snapshot puts in the file. */
  textOf: (snapshot: S) => string;
  /** Another program changed the file since; the view's edits are written over its change. */
  onOverwrite: (filePath: string) => void;
}

/** What a closed view left unsaved, taken over by a view opened on the same file. */
export interface TakenOverEdits<S> {
  snapshot: S;
  /** The text on disk the edits were made on, when the closed view knew it. */
  diskText: string | null;
}

export interface SaveControllerOptions<S> {
  projectId: string;
  /** The file when the view opens it; a rename moves it. */
  filePath: string;
  /** Names the view in the pending-save registry, whose key adds the project and the path. */
  registryKind: string;
  logTag: string;
  verboseLogging?: boolean;
  /** The snapshot to write, made off the page where it can be (a debounced save). */
  serialize: () => Promise<S>;
  /** The same snapshot made at once (flush and close never wait on a worker). */
  serializeSync: () => S;
  /** Writes a snapshot to the file's path; rejects with the reason it could not. */
  write: (snapshot: S, filePath: string) => Promise<unknown>;
  onStatusChange?: (status: SaveStatus) => void;
  onAfterSave?: () => void;
  /** Called when the edits of a closed view could not be written; they are tried again. */
  onClosedSaveFailed?: (failure: Failure, filePath: string) => void;
  debounceMs?: number;
  /** The longest an edit waits for its save while later edits keep putting the save off. */
  maxWaitMs?: number;
  /** The first wait before a failed save is tried again; it doubles up to `maxRetryMs`. */
  retryMs?: number;
  maxRetryMs?: number;
  clock?: SaveClock;
  register?: typeof registerPendingSave;
  diskCheck?: DiskCheck<S>;
}

export const SAVE_DEBOUNCE_MS = 2000;
export const SAVE_MAX_WAIT_MS = 5000;
export const SAVE_RETRY_MS = 5000;
export const SAVE_MAX_RETRY_MS = 60000;

const SYSTEM_CLOCK: SaveClock = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => new Date(),
};

interface Snapshot<S> {
  sequence: number;
  serialized: S;
}

const keyOf = (kind: string, projectId: string, filePath: string) => `${kind}:${projectId}:${filePath}`;

export class SaveController<S> implements MovableDocument {
  readonly #options: SaveControllerOptions<S>;
  readonly #clock: SaveClock;
  #path: string;
  #unregister: () => void;
  #left = false;
  #timer: unknown = null;
  #retryDelay: number;
  #dirty = false;
  #editVersion = 0;
  // When the oldest edit that no save has taken yet was made, in ms.
  #unsavedSince: number | null = null;
  #disposed = false;
  // Writes of one file run one after another, and a snapshot older than one already
  // written is dropped, so the newest text is the one left on disk.
  #queue: Promise<void> = Promise.resolve();
  #snapshots = 0;
  #written = 0;
  // Snapshots up to this one were taken before the file was deleted and are never written.
  #droppedThrough = 0;
  // What the closed view left unsaved: written until a write lands.
  #closing: Snapshot<S> | null = null;
  // The file's text as this view last read or wrote it.
  #diskText: string | null;
  // Closed views whose edits are not on disk yet, so that a view opened on the same file
  // shows those edits instead of the older text on disk.
  static readonly #closed = new Map<string, SaveController<unknown>>();

  /**
   * Takes over what a closed view of `filePath` left unsaved: its retries stop, and the
   * caller shows and saves the edits. Waits for a write of them already on its way, and
   * answers null when that write landed or no closed view has anything left to write.
   */
  static async takeOverClosed<S>(registryKind: string, projectId: string, filePath: string): Promise<TakenOverEdits<S> | null> {
    const key = keyOf(registryKind, projectId, filePath);
    const closed = SaveController.#closed.get(key) as SaveController<S> | undefined;
    if (closed === undefined) return null;
    SaveController.#closed.delete(key);
    closed.#cancelTimer();
    closed.#takenOver = true;
    await closed.#queue;
    const pending = closed.#closing;
    if (pending === null) return null;
    closed.#closing = null;
    closed.#leave();
    return { snapshot: pending.serialized, diskText: closed.#diskText };
  }
  #takenOver = false;

  constructor(options: SaveControllerOptions<S>) {
    this.#options = options;
    this.#clock = options.clock ?? SYSTEM_CLOCK;
    this.#path = options.filePath;
    this.#retryDelay = this.#firstRetryDelay();
    this.#diskText = options.diskCheck?.loaded ?? null;
    this.#unregister = this.#register();
  }

  get projectId(): string {
    return this.#options.projectId;
  }

  get filePath(): string {
    return this.#path;
  }

  get isDirty(): boolean {
    return this.#dirty;
  }

  /** The file's text as this view last loaded or wrote it; null without a disk check. */
  get diskText(): string | null {
    return this.#diskText;
  }

  /** The view has dealt with this text on disk (shown it, or written over an agent's change): no save reports it again. */
  acknowledgeDiskText(text: string): void {
    if (this.#diskText !== null) this.#diskText = text;
  }

  // What was typed so far is written first, under the old name, and the rename takes it
  // along; writes queued from then on wait behind the rename, so the path changes between
  // two writes, never during one.
  holdWrites(renamed: Promise<boolean>, newPath: string): Promise<void> {
    this.flush()?.catch(() => {});
    const started = this.#queue;
    this.#queue = started
      .then(() => renamed)
      .then(
        (moved) => {
          if (moved) this.#moveTo(newPath);
        },
        () => undefined,
      );
    return started;
  }

  /** Resolves once the writes queued so far have ended; the same promise until another is queued. */
  whenWritten(): Promise<void> {
    return this.#queue;
  }

  // An open view stays registered: what is typed after the delete is saved as a new file.
  dropWritesAfter(deleted: Promise<boolean>): Promise<void> {
    const started = this.#queue;
    this.#queue = started
      .then(() => deleted)
      .then(
        (gone) => {
          if (gone) this.#dropWrites();
        },
        () => undefined,
      );
    return started;
  }

  #dropWrites(): void {
    this.#log(`Deleted: path=${this.#path}`);
    this.#cancelTimer();
    this.#droppedThrough = this.#snapshots;
    this.#dirty = false;
    this.#unsavedSince = null;
    this.#closing = null;
    if (this.#disposed) this.#leave();
  }

  /** Every change of the document. */
  noteEdit(): void {
    if (this.#disposed) return;
    this.#dirty = true;
    this.#editVersion += 1;
    this.#retryDelay = this.#firstRetryDelay();
    const now = this.#clock.now().getTime();
    this.#unsavedSince ??= now;
    const longest = this.#unsavedSince + (this.#options.maxWaitMs ?? SAVE_MAX_WAIT_MS) - now;
    this.#schedule(Math.max(0, Math.min(this.#options.debounceMs ?? SAVE_DEBOUNCE_MS, longest)));
  }

  /** Forgets that there is anything to save (the content was just loaded). */
  markClean(): void {
    this.#dirty = false;
    this.#unsavedSince = null;
  }

  readonly flush: FlushSave = () => {
    if (this.#closing !== null) return this.#writeClosing();
    this.#cancelTimer();
    if (!this.#dirty || this.#disposed) return undefined;
    this.#log(`Flush save: path=${this.#path}`);
    const snapshot = this.#snapshot(this.#options.serializeSync());
    this.#dirty = false;
    this.#unsavedSince = null;
    return this.#write(snapshot).then(
      (written) => {
        if (written) this.#log(`Flush save complete: path=${this.#path}`);
        this.#saved();
      },
      (error: unknown) => {
        console.error(`${this.#options.logTag} Flush save failed:`, error);
        this.#dirty = true;
        this.#failed(error);
        throw error;
      },
    );
  };

  /** The view closes: unsaved edits are written now, and tried again until they are. */
  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#cancelTimer();
    if (this.#dirty) {
      this.#log(`Unmount save (unsaved changes): path=${this.#path}`);
      this.#closing = this.#snapshot(this.#options.serializeSync());
      SaveController.#closed.set(this.#key(), this as SaveController<unknown>);
      this.#writeClosing().catch(() => {});
      return;
    }
    this.#log(`Unmount: no unsaved changes, skipping save for path=${this.#path}`);
    this.#leave();
  }

  // The entry stays in the pending-save registry, counted as unsaved, until the closed
  // view's edits are on disk, so a quit meanwhile tries them again and knows.
  #writeClosing(): Promise<void> {
    const closing = this.#closing;
    if (closing === null) return Promise.resolve();
    this.#cancelTimer();
    return this.#write(closing).then(
      () => {
        this.#cancelTimer();
        this.#closing = null;
        this.#dirty = false;
        this.#leave();
      },
      (error: unknown) => {
        console.error(`${this.#options.logTag} Unmount save failed:`, error);
        // The view opened on the file since shows the edits and saves them itself.
        if (this.#takenOver) throw error;
        this.#options.onClosedSaveFailed?.(failureOf(error), this.#path);
        // A flush may have tried meanwhile; one retry waits, not one per attempt.
        this.#cancelTimer();
        this.#timer = this.#clock.setTimeout(() => {
          this.#timer = null;
          this.#writeClosing().catch(() => {});
        }, this.#backOff());
        throw error;
      },
    );
  }

  async #debouncedSave(): Promise<void> {
    this.#timer = null;
    if (!this.#dirty || this.#disposed) return;
    this.#log(`Auto-save: path=${this.#path}`);
    this.#report({ isSaving: true, lastSaved: null, error: null });
    const version = this.#editVersion;
    const sequence = this.#nextSequence();
    // The snapshot is taken now; later edits start their own longest wait.
    this.#unsavedSince = null;
    try {
      const serialized = await this.#options.serialize();
      // Once disposed, the final save has already written a newer snapshot.
      if (this.#disposed) return;
      await this.#write({ sequence, serialized });
      // An edit during the save keeps the document dirty; that edit's own timer saves again.
      if (this.#editVersion === version) this.#dirty = false;
      this.#log(`Auto-save complete: path=${this.#path}`);
      this.#saved();
    } catch (error) {
      console.error(`${this.#options.logTag} Save failed:`, error);
      this.#failed(error);
    }
  }

  #snapshot(serialized: S): Snapshot<S> {
    return { sequence: this.#nextSequence(), serialized };
  }

  #nextSequence(): number {
    this.#snapshots += 1;
    return this.#snapshots;
  }

  /** Resolves true when written, false when a newer snapshot made it unnecessary. */
  #write({ sequence, serialized }: Snapshot<S>): Promise<boolean> {
    const run = async (): Promise<boolean> => {
      if (sequence < this.#written || sequence <= this.#droppedThrough) return false;
      await this.#checkDisk();
      await this.#options.write(serialized, this.#path);
      this.#written = sequence;
      if (this.#diskText !== null) this.#diskText = this.#options.diskCheck?.textOf(serialized) ?? null;
      return true;
    };
    const write = this.#queue.then(run);
    this.#queue = write.then(
      () => undefined,
      () => undefined,
    );
    return write;
  }

  // A file monitor would see the change sooner; reading before each write is the least that
  // keeps another program's change from vanishing unannounced.
  async #checkDisk(): Promise<void> {
    const check = this.#options.diskCheck;
    if (check === undefined || this.#diskText === null) return;
    const onDisk = await check.read(this.#path).catch(() => null);
    if (onDisk === null || onDisk === this.#diskText) return;
    this.#diskText = onDisk;
    check.onOverwrite(this.#path);
  }

  #key(): string {
    return keyOf(this.#options.registryKind, this.#options.projectId, this.#path);
  }

  // The entry stays in the pending-save registry and among the movable documents until the
  // view has closed and its edits are on disk.
  #register(): () => void {
    const { projectId, registryKind } = this.#options;
    const offPending = (this.#options.register ?? registerPendingSave)(keyOf(registryKind, projectId, this.#path), this.flush, () => this.#dirty || this.#closing !== null);
    const offMovable = registerMovableDocument(this);
    return () => {
      offPending();
      offMovable();
    };
  }

  #leave(): void {
    if (SaveController.#closed.get(this.#key()) === (this as SaveController<unknown>)) SaveController.#closed.delete(this.#key());
    if (this.#left) return;
    this.#left = true;
    this.#unregister();
  }

  #moveTo(path: string): void {
    this.#log(`Moved: path=${this.#path} → ${path}`);
    const closedKey = this.#key();
    this.#path = path;
    if (SaveController.#closed.get(closedKey) === (this as SaveController<unknown>)) {
      SaveController.#closed.delete(closedKey);
      SaveController.#closed.set(this.#key(), this as SaveController<unknown>);
    }
    if (this.#left) return;
    this.#unregister();
    this.#unregister = this.#register();
  }

  #saved(): void {
    this.#retryDelay = this.#firstRetryDelay();
    this.#report({ isSaving: false, lastSaved: this.#clock.now(), error: null });
    this.#options.onAfterSave?.();
  }

  // A timer already waiting belongs to a newer edit, which saves on its own schedule.
  #failed(error: unknown): void {
    this.#report({ isSaving: false, lastSaved: null, error: failureOf(error) });
    if (this.#disposed || !this.#dirty || this.#timer !== null) return;
    this.#schedule(this.#backOff());
  }

  // A failure that lasts (a full disk, a folder gone) is tried less and less often, up
  // to once a minute, instead of flooding the log; the next edit starts over.
  #backOff(): number {
    const delay = this.#retryDelay;
    this.#retryDelay = Math.min(delay * 2, this.#options.maxRetryMs ?? SAVE_MAX_RETRY_MS);
    return delay;
  }

  #firstRetryDelay(): number {
    return this.#options.retryMs ?? SAVE_RETRY_MS;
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

  // A closed view has nobody left to show a status to.
  #report(status: SaveStatus): void {
    if (!this.#disposed) this.#options.onStatusChange?.(status);
  }

  #log(line: string): void {
    if (this.#options.verboseLogging === true) console.info(`${this.#options.logTag} ${line}`);
  }
}

export interface DocumentSaveOptions extends Omit<SaveControllerOptions<SerializedDocument>, "write" | "diskCheck"> {
  /** Called with each snapshot once it is on disk, under the path it was written to. */
  onWritten?: (snapshot: SerializedDocument, filePath: string) => void;
  /** Checks the text on disk before each write; the file is read as its text. */
  diskCheck?: Pick<DiskCheck<SerializedDocument>, "loaded" | "onOverwrite">;
}

async function readText(projectId: string, filePath: string): Promise<string> {
  const result = await getFileContent(projectId, filePath);
  if (result.status === "error") throw thrownFailure(result);
  return result.data.content;
}

/** A document saved as its editor JSON and its text together with one command. */
export class DocumentSaveController extends SaveController<SerializedDocument> {
  constructor(options: DocumentSaveOptions) {
    const { onWritten, diskCheck, ...rest } = options;
    const { projectId } = options;
    super({
      ...rest,
      ...(diskCheck === undefined ? {} : { diskCheck: { ...diskCheck, read: (filePath) => readText(projectId, filePath), textOf: (snapshot) => snapshot.markdownContent } }),
      write: async (snapshot, filePath) => {
        const result = await saveFileWithDualFormat(projectId, filePath, snapshot.jsonContent, snapshot.markdownContent);
        if (result.status === "error") throw thrownFailure(result);
        onWritten?.(snapshot, filePath);
      },
    });
  }
}
