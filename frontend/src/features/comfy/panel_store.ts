// The store under each settings card's controller: the shared snapshot store, closed on
// dispose so answers that arrive after the card went away change nothing.
import { SnapshotStore } from "../../ipc/snapshot_store";

export abstract class PanelStore<Snapshot extends object> extends SnapshotStore<Snapshot> {
  #live = true;

  protected constructor(tag: string, initial: Snapshot) {
    super(tag, () => initial);
  }

  /** Reads what the card shows; opening again after dispose must revive the store first. */
  abstract open(): Promise<void>;

  /** Late answers change nothing once the panel is gone; opening again revives it. */
  dispose(): void {
    this.#live = false;
  }

  protected revive(): void {
    this.#live = true;
  }

  protected set(change: Partial<Snapshot>): void {
    if (!this.#live) return;
    this.publish({ ...this.state, ...change });
  }
}
