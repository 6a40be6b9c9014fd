// Image bytes come back as data URLs several megabytes long; a sheet of thumbnails asking
// for all of them at once would stall the channel, so reads run a few at a time in the
// order they were asked, and asking again for a key already on its way joins that read.
export class ReadQueue<Value> {
  readonly #limit: number;
  #running = 0;
  readonly #waiting: Array<() => void> = [];
  readonly #pending = new Map<string, Promise<Value>>();

  constructor(limit: number) {
    this.#limit = limit;
  }

  read(key: string, run: () => Promise<Value>): Promise<Value> {
    const pending = this.#pending.get(key);
    if (pending !== undefined) return pending;
    const request = this.#slot()
      .then(run)
      .finally(() => {
        this.#pending.delete(key);
        this.#release();
      });
    this.#pending.set(key, request);
    return request;
  }

  /** Forgets the shared reads (their answers still arrive for whoever waits on them). */
  clear(): void {
    this.#pending.clear();
  }

  #slot(): Promise<void> {
    if (this.#running < this.#limit) {
      this.#running += 1;
      return Promise.resolve();
    }
    return new Promise((resolve) => this.#waiting.push(resolve));
  }

  #release(): void {
    const next = this.#waiting.shift();
    if (next !== undefined) next();
    else this.#running -= 1;
  }
}
