// The store under each settings card's controller: one snapshot replaced whole on every
// change, read through the subscribe/snapshot pair, and closed on dispose so answers that
// arrive after the card went away change nothing.
import { EventEmitter } from "../../ipc/event_emitter";

export abstract class PanelStore<Snapshot extends object> {
  readonly #events: EventEmitter<{ changed: undefined }>;
  #state: Snapshot;
  #live = true;

  protected constructor(tag: string, initial: Snapshot) {
    this.#events = new EventEmitter(tag);
    this.#state = initial;
  }

  /** Reads what the card shows; opening again after dispose must revive the store first. */
  abstract open(): Promise<void>;

  getSnapshot = (): Snapshot => this.#state;

  subscribe = (handler: () => void): (() => void) => this.#events.on("changed", handler);

  /** Late answers change nothing once the panel is gone; opening again revives it. */
  dispose(): void {
    this.#live = false;
  }

  protected get state(): Snapshot {
    return this.#state;
  }

  protected revive(): void {
    this.#live = true;
  }

  protected set(change: Partial<Snapshot>): void {
    if (!this.#live) return;
    this.#state = { ...this.#state, ...change };
    this.#events.emit("changed", undefined);
  }
}
