// The close flow of the main window: save pending work, wait for or stop work that
// must not be cut off, then let the native side shut down.
import { SnapshotStore } from "../../ipc/snapshot_store";

export type QuitBlocker = "indexing" | "model-loading";

export interface QuitSnapshot {
  dialog: QuitBlocker | null;
  pressed: "wait" | "quit" | null;
}

export interface QuitDeps {
  /** Saves pending work; answers the keys of what is still unsaved. */
  flushPendingSaves: () => Promise<string[]>;
  /** Asked when work is still unsaved: true to quit all the same. */
  confirmQuitUnsaved: (count: number) => Promise<boolean>;
  blocker: () => QuitBlocker | null;
  waitForIdle: () => Promise<void>;
  shutdownPrepare: () => Promise<unknown>;
  shutdownExit: () => Promise<unknown>;
  abortIndexing: () => Promise<unknown>;
  destroyWindow: () => Promise<void>;
  schedule: (run: () => void, ms: number) => void;
}

export const FALLBACK_DESTROY_MS = 2000;

export class QuitFlow extends SnapshotStore<QuitSnapshot> {
  readonly #deps: QuitDeps;
  #bypass = false;
  #cancelled = false;

  constructor(deps: QuitDeps) {
    super("QuitFlow", () => ({ dialog: null, pressed: null }));
    this.#deps = deps;
  }

  /** True when the close may go ahead untouched (the bypass is set). */
  get bypass(): boolean {
    return this.#bypass;
  }

  /** Handles a close request that the frame has cancelled. */
  async onCloseRequested(): Promise<void> {
    if (this.#bypass || this.state.dialog !== null) return;
    if (!(await this.#savedOrAccepted())) return;
    const blocker = this.#deps.blocker();
    if (blocker === null) {
      await this.#prepare();
      await this.#proceed();
      return;
    }
    this.#cancelled = false;
    this.#set({ dialog: blocker, pressed: null });
  }

  async wait(): Promise<void> {
    if (this.state.pressed !== null) return;
    this.#set({ ...this.state, pressed: "wait" });
    await this.#deps.waitForIdle();
    if (this.#cancelled) return;
    await this.#prepare();
    await this.#proceed();
  }

  async quitNow(): Promise<void> {
    if (this.state.pressed !== null) return;
    this.#set({ ...this.state, pressed: "quit" });
    await this.#logged("abort_indexing", this.#deps.abortIndexing);
    if (this.#cancelled) return;
    await this.#prepare();
    await this.#proceed();
  }

  /** Closing the dialog cancels the attempt. */
  cancel(): void {
    this.#cancelled = true;
    this.#set({ dialog: null, pressed: null });
  }

  async #prepare(): Promise<void> {
    await this.#logged("shutdown_prepare", this.#deps.shutdownPrepare);
  }

  async #proceed(): Promise<void> {
    if (!(await this.#savedOrAccepted())) {
      this.cancel();
      return;
    }
    this.#bypass = true;
    this.#deps.schedule(() => {
      this.#deps.destroyWindow().catch((error: unknown) => console.error("[quit] fallback destroy failed:", error));
    }, FALLBACK_DESTROY_MS);
    await this.#logged("shutdown_exit", this.#deps.shutdownExit);
  }

  // Edits that could not be written are never dropped silently: the user decides.
  async #savedOrAccepted(): Promise<boolean> {
    const unsaved = await this.#deps.flushPendingSaves();
    if (unsaved.length === 0) return true;
    console.warn(`[quit] still unsaved after the flush: ${unsaved.join(", ")}`);
    return this.#deps.confirmQuitUnsaved(unsaved.length);
  }

  // Shutdown commands never stop the quit: errors, whether a failed result or a
  // rejected call, are only logged.
  async #logged(name: string, call: () => Promise<unknown>): Promise<void> {
    try {
      const result = await call();
      if (typeof result === "object" && result !== null && "status" in result && result.status === "error") {
        console.error(`[quit] ${name} failed:`, "error" in result ? result.error : result);
      }
    } catch (error) {
      console.error(`[quit] ${name} failed:`, error);
    }
  }

  #set(next: QuitSnapshot): void {
    this.publish(next);
  }
}
