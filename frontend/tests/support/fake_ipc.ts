// A stand-in for the shell's window.__TOLVANE_IPC__: scripted command answers, a log of
// calls, the lines written to the program's log, and events the test can send to whoever listens.
import { setNativeChannel, type NativeChannel, type NativeEvent, type ProgramLogLevel } from "../../src/ipc/native_channel";

type Answer = (args: Record<string, unknown>) => unknown;

/** What the shell's script rejects with for a native error that has a kind (and, for some kinds, a record). */
export const rejectionWithKind = (text: string, kind: string, record?: unknown): Error =>
  Object.assign(new Error(text), record === undefined ? { kind } : { kind, record });

/** What it rejects with for a native text of its own that carries a record and no kind. */
export const recordRejection = (text: string, record: unknown): Error => Object.assign(new Error(text), { record });

/** What it rejects with for work the GPU refused: the kind "refused" and the refusal's record. */
export const refusalRejection = (text: string, record: unknown): Error => Object.assign(new Error(text), { kind: "refused", record });

export class FakeIpc implements NativeChannel {
  readonly calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  readonly #answers = new Map<string, Answer>();
  readonly #listeners = new Map<string, Set<(event: NativeEvent<unknown>) => void>>();

  /** A command resolves with the answer's value; an answer that throws a string rejects with it. */
  answer(name: string, answer: Answer): this {
    this.#answers.set(name, answer);
    return this;
  }

  async invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ name, args });
    const answer = this.#answers.get(name);
    if (answer === undefined) throw `unknown command ${name}`;
    return answer(args);
  }

  async listen(name: string, handler: (event: NativeEvent<unknown>) => void): Promise<() => void> {
    let set = this.#listeners.get(name);
    if (set === undefined) {
      set = new Set();
      this.#listeners.set(name, set);
    }
    set.add(handler);
    return () => set.delete(handler);
  }

  async once(name: string, handler: (event: NativeEvent<unknown>) => void): Promise<() => void> {
    const off = await this.listen(name, (event) => {
      off();
      handler(event);
    });
    return off;
  }

  async emit(name: string, payload?: unknown): Promise<void> {
    this.send(name, payload);
  }

  /** The lines written to the program's log, oldest first. */
  readonly logged: Array<{ level: ProgramLogLevel; text: string }> = [];

  log(level: ProgramLogLevel, text: string): void {
    this.logged.push({ level, text });
  }

  /** Delivers an event as the shell would. */
  send(name: string, payload: unknown): void {
    for (const handler of [...(this.#listeners.get(name) ?? [])]) handler({ event: name, id: 1, payload });
  }

  listenerCount(name: string): number {
    return this.#listeners.get(name)?.size ?? 0;
  }

  callsOf(name: string): number {
    return this.calls.filter((call) => call.name === name).length;
  }
}

export function installFakeIpc(): FakeIpc {
  const fake = new FakeIpc();
  setNativeChannel(fake);
  return fake;
}

export class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

/** Lets queued promise callbacks run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}
