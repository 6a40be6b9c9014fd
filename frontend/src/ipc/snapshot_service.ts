// The convention of the services that follow a native engine (the engines, the memory
// monitor): one long-lived instance on the shared snapshot store, an idempotent init that
// registers the native listeners, and a snapshot derived from the service's fields after every
// change.
import type { Unlisten } from "./native_channel";
import { SnapshotStore } from "./snapshot_store";

export abstract class SnapshotService<Snapshot> extends SnapshotStore<Snapshot> {
  #unlisteners: Unlisten[] = [];
  #initialised = false;
  readonly #tag: string;

  constructor(tag: string) {
    super(tag, () => this.derive());
    this.#tag = tag;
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

  protected changed(): void {
    this.publish(this.derive());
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
