// The store under every interface service: one snapshot, replaced whole on each change and
// read through the subscribe/snapshot pair that useSyncExternalStore takes.
import { EventEmitter } from "./event_emitter";

export abstract class SnapshotStore<Snapshot> {
  readonly #changes: EventEmitter<{ changed: undefined }>;
  readonly #initial: () => Snapshot;
  #snapshot: { value: Snapshot } | null = null;

  /** `initial` runs on the first read, once the subclass's own fields exist. */
  protected constructor(tag: string, initial: () => Snapshot) {
    this.#changes = new EventEmitter(tag);
    this.#initial = initial;
  }

  getSnapshot = (): Snapshot => {
    this.#snapshot ??= { value: this.#initial() };
    return this.#snapshot.value;
  };

  subscribe = (handler: () => void): (() => void) => this.addSubscriber(handler);

  /**
   * What `subscribe` does; a store that starts work for its subscribers, or hands them
   * something, builds its own `subscribe` on this.
   */
  protected addSubscriber(handler: () => void): () => void {
    return this.#changes.on("changed", handler);
  }

  protected get state(): Snapshot {
    return this.getSnapshot();
  }

  /** Replaces the snapshot and tells every subscriber. */
  protected publish(next: Snapshot): void {
    this.#snapshot = { value: next };
    this.#changes.emit("changed", undefined);
  }

  /**
   * Drops the snapshot without telling anyone, so the next read builds it again with
   * `initial`; for a store whose snapshot is derived from its own fields.
   */
  protected invalidate(): void {
    this.#snapshot = null;
  }
}
