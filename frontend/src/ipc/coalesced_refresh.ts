// Agents can announce many changes in a burst; re-reading once per notice would pile up
// identical requests. A refresh asked for while one runs only marks that one more run is
// due, so any burst costs at most the running refresh and one after it.
export class CoalescedRefresh {
  readonly #run: () => Promise<void>;
  #running: Promise<void> | null = null;
  #again = false;

  constructor(run: () => Promise<void>) {
    this.#run = run;
  }

  request(): Promise<void> {
    if (this.#running !== null) {
      this.#again = true;
      return this.#running;
    }
    this.#running = this.#loop().finally(() => {
      this.#running = null;
    });
    return this.#running;
  }

  async #loop(): Promise<void> {
    do {
      this.#again = false;
      await this.#run();
    } while (this.#again);
  }
}
