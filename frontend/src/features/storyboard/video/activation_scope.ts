// The activations of a workspace: every answer and event is checked against the activation
// it belongs to, so a late one after leaving changes nothing, and leaving stops each listener
// and timer the activation started.
import type { EventName, EventPayloads } from "../../../bindings/events";
import { listen } from "../../../ipc/native_channel";

export class ActivationScope {
  #current = 0;
  #active = false;
  readonly #stops: (() => void)[] = [];

  constructor(readonly tag: string) {}

  /** The activation now current; an answer compares the one it started under. */
  get current(): number {
    return this.#current;
  }

  get active(): boolean {
    return this.#active;
  }

  begin(): number {
    this.#active = true;
    return ++this.#current;
  }

  /** Makes every earlier activation stale and runs the stops they registered. */
  end(): void {
    this.#current += 1;
    this.#active = false;
    for (const stop of this.#stops.splice(0)) stop();
  }

  isCurrent(activation: number): boolean {
    return activation === this.#current;
  }

  /** Runs on the next end. */
  onEnd(stop: () => void): void {
    this.#stops.push(stop);
  }

  /** Listens to a native event for the activation; a listener that attaches after leaving is dropped at once. */
  follow<K extends EventName>(name: K, handler: (payload: EventPayloads[K]) => void, activation: number): void {
    listen(name, (payload) => {
      if (this.isCurrent(activation)) handler(payload);
    }).then(
      (off) => {
        if (this.isCurrent(activation)) this.onEnd(off);
        else off();
      },
      (error: unknown) => console.error(`${this.tag} listening to ${name} failed:`, error),
    );
  }
}
