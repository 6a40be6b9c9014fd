// The service convention: one long-lived instance, an idempotent init, a snapshot that
// views read first, and "status:changed" whenever it changes.
import { EventEmitter } from "../../ipc/event_emitter";
import type { Unlisten } from "../../ipc/native_channel";

export abstract class SnapshotService<Snapshot> {
  protected readonly events: EventEmitter<{ "status:changed": Snapshot }>;
  #snapshot: Snapshot | null = null;
  #unlisteners: Unlisten[] = [];
  #initialised = false;
  readonly #tag: string;

  constructor(tag: string) {
    this.#tag = tag;
    this.events = new EventEmitter(tag);
  }

  protected abstract derive(): Snapshot;

  /** Registers the native listeners and reads the initial state; later calls do nothing. */
  protected abstract start(): Promise<void>;

  init = async (): Promise<void> => {
    if (this.#initialised) return;
    this.#initialised = true;
    await this.start();
  };

  destroy = (): void => {
    for (const unlisten of this.#unlisteners) unlisten();
    this.#unlisteners = [];
    this.#initialised = false;
  };

  getSnapshot = (): Snapshot => {
    this.#snapshot ??= this.derive();
    return this.#snapshot;
  };

  subscribe = (handler: () => void): (() => void) => this.events.on("status:changed", handler);

  protected changed(): void {
    this.#snapshot = this.derive();
    this.events.emit("status:changed", this.#snapshot);
  }

  /** Keeps a subscription for destroy; a failed one is logged and the service stays usable. */
  protected async keep(subscription: Promise<Unlisten>): Promise<void> {
    try {
      const unlisten = await subscription;
      if (this.#initialised) this.#unlisteners.push(unlisten);
      else unlisten();
    } catch (error) {
      console.error(`[${this.#tag}] event subscription failed:`, error);
    }
  }
}
