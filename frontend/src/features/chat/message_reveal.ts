// New messages fade in one after another rather than all jumping in at once. The queue
// decides which messages wait and reveals them on its own timers.
import type { ChatMessage } from "../../bindings/types";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { isOptimisticMessage } from "./chat_state";

export const REVEAL_DELAY_MS = 300;
export const REVEAL_GAP_MS = 200;

export interface RevealPlan {
  /** Shown in this render. */
  atOnce: string[];
  /** Waiting their turn, in order. */
  queued: string[];
}

/**
 * The messages new in `next`: a saved user message that takes the place of an optimistic
 * one is already on screen, so it shows at once; a history (more than two new, or more
 * than one when nothing was shown before) shows together; the rest queue.
 */
export function planReveal(previous: readonly ChatMessage[], next: readonly ChatMessage[]): RevealPlan {
  const before = new Set(previous.map((message) => message.id));
  const after = new Set(next.map((message) => message.id));
  let replaced = previous.filter((message) => isOptimisticMessage(message) && !after.has(message.id)).length;
  const atOnce: string[] = [];
  const rest: string[] = [];
  for (const message of next) {
    if (before.has(message.id)) continue;
    if (message.role === "user" && replaced > 0) {
      replaced -= 1;
      atOnce.push(message.id);
    } else {
      rest.push(message.id);
    }
  }
  const together = rest.length > 2 || (previous.length === 0 && rest.length > 1);
  return together ? { atOnce: [...atOnce, ...rest], queued: [] } : { atOnce, queued: rest };
}

/** Where a queued message stands: waiting its turn, or shown (and fading in). */
export type RevealStage = "waiting" | "revealed";

/** The queued messages of one list, with subscribe/snapshot for the component. */
export class MessageReveal extends SnapshotStore<ReadonlyMap<string, RevealStage>> {
  #seen: readonly ChatMessage[] = [];
  #queue: string[] = [];
  #timer: ReturnType<typeof setTimeout> | null = null;

  constructor() {
    super("MessageReveal", () => new Map());
  }

  /** Takes the list as it is now; the same list again only restarts a stopped queue. */
  update(messages: readonly ChatMessage[]): void {
    if (messages !== this.#seen) {
      const plan = planReveal(this.#seen, messages);
      this.#seen = messages;
      const present = new Set(messages.map((message) => message.id));
      // A queued message that left the list (a failed send) no longer waits.
      this.#queue = [...this.#queue.filter((id) => present.has(id)), ...plan.queued];
      const stages = new Map([...this.state].filter(([id]) => present.has(id)));
      for (const id of plan.queued) stages.set(id, "waiting");
      this.#publish(stages);
    }
    this.#pump();
  }

  /** Stops the timers; a later update starts them again. */
  stop(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }

  #pump(): void {
    if (this.#timer !== null || this.#queue.length === 0) return;
    this.#timer = setTimeout(() => {
      const id = this.#queue.shift();
      if (id !== undefined) this.#publish(new Map([...this.state, [id, "revealed"]]));
      this.#timer = setTimeout(() => {
        this.#timer = null;
        this.#pump();
      }, REVEAL_GAP_MS);
    }, REVEAL_DELAY_MS);
  }

  #publish(stages: ReadonlyMap<string, RevealStage>): void {
    const same = stages.size === this.state.size && [...stages].every(([id, stage]) => this.state.get(id) === stage);
    if (same) return;
    this.publish(stages);
  }
}
