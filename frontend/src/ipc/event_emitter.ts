// The base of every interface service and of the AppEvents bus.
export type Handler<T> = (payload: T) => void;

export class EventEmitter<Events extends object> {
  readonly #name: string;
  readonly #handlers = new Map<keyof Events, Set<Handler<never>>>();

  constructor(name = "EventEmitter") {
    this.#name = name;
  }

  on<K extends keyof Events>(event: K, handler: Handler<Events[K]>): () => void {
    let set = this.#handlers.get(event);
    if (set === undefined) {
      set = new Set();
      this.#handlers.set(event, set);
    }
    set.add(handler as Handler<never>);
    return () => this.off(event, handler);
  }

  once<K extends keyof Events>(event: K, handler: Handler<Events[K]>): () => void {
    const unsubscribe = this.on(event, (payload) => {
      unsubscribe();
      handler(payload);
    });
    return unsubscribe;
  }

  off<K extends keyof Events>(event: K, handler: Handler<Events[K]>): void {
    const set = this.#handlers.get(event);
    if (set === undefined) return;
    set.delete(handler as Handler<never>);
    if (set.size === 0) this.#handlers.delete(event);
  }

  removeAllListeners(event?: keyof Events): void {
    if (event === undefined) this.#handlers.clear();
    else this.#handlers.delete(event);
  }

  listenerCount(event: keyof Events): number {
    return this.#handlers.get(event)?.size ?? 0;
  }

  eventNames(): Array<keyof Events> {
    return [...this.#handlers.keys()];
  }

  emit<K extends keyof Events>(event: K, payload: Events[K]): void {
    const set = this.#handlers.get(event);
    if (set === undefined) return;
    // A snapshot, so handlers that unsubscribe or subscribe while running don't
    // change who hears this emission.
    for (const handler of [...set] as Array<Handler<Events[K]>>) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`[${this.#name}] Error in event listener for "${String(event)}":`, error);
      }
    }
  }
}
