import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SaveController, type SaveClock, type SaveControllerOptions, type SaveStatus } from "../../../src/features/document_views/save_controller";
import { settle } from "../../support/fake_ipc";

// Timers that run only when the test moves time on.
class TestClock implements SaveClock {
  time = 0;
  #timers = new Map<number, { at: number; run: () => void }>();
  #next = 1;
  setTimeout(run: () => void, ms: number): unknown {
    const id = this.#next++;
    this.#timers.set(id, { at: this.time + ms, run });
    return id;
  }
  clearTimeout(handle: unknown): void {
    this.#timers.delete(handle as number);
  }
  now(): Date {
    return new Date(this.time);
  }
  async advance(ms: number): Promise<void> {
    const end = this.time + ms;
    for (;;) {
      const due = [...this.#timers].filter(([, timer]) => timer.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (due === undefined) break;
      this.#timers.delete(due[0]);
      this.time = due[1].at;
      due[1].run();
      await settle();
    }
    this.time = end;
    await settle();
  }
}

// A document whose text is the snapshot, a disk that can be told to fail, and the log of writes.
function harness(overrides: Partial<SaveControllerOptions<string>> = {}) {
  const clock = new TestClock();
  const state = { text: "", failing: false, writes: [] as string[], statuses: [] as SaveStatus[], flushes: new Map<string, () => unknown>() };
  const controller = new SaveController<string>({
    registryKey: "doc:1",
    logTag: "[Test]",
    serialize: async () => state.text,
    serializeSync: () => state.text,
    write: async (snapshot) => {
      if (state.failing) throw new Error("Failed to write Markdown: disk full");
      state.writes.push(snapshot);
    },
    onStatusChange: (status) => state.statuses.push(status),
    clock,
    register: (key, flush) => {
      state.flushes.set(key, flush);
      return () => state.flushes.delete(key);
    },
    ...overrides,
  });
  const edit = (text: string) => {
    state.text = text;
    controller.noteEdit();
  };
  return { clock, state, controller, edit };
}

describe("save controller", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("saves once, 2000 ms after the last of a run of edits", async () => {
    const { clock, state, edit } = harness();
    for (let second = 0; second < 10; second += 1) {
      edit(`draft ${second}`);
      await clock.advance(1000);
    }
    expect(state.writes).toEqual([]);
    await clock.advance(1000);
    expect(state.writes).toEqual(["draft 9"]);
    expect(state.statuses.at(-1)).toEqual({ isSaving: false, lastSaved: new Date(11000), error: null });
  });

  it("a failed save keeps the edits, says so, and retries until one lands", async () => {
    const { clock, state, controller, edit } = harness();
    state.failing = true;
    edit("kept");
    await clock.advance(2000);
    expect(state.statuses.at(-1)?.error).toBe("Failed to write Markdown: disk full");
    expect(controller.isDirty).toBe(true);
    await clock.advance(5000);
    expect(state.writes).toEqual([]);
    state.failing = false;
    await clock.advance(5000);
    expect(state.writes).toEqual(["kept"]);
    expect(controller.isDirty).toBe(false);
    expect(state.statuses.at(-1)?.error).toBeNull();
  });

  it("an edit during a save leaves the document dirty and saves again", async () => {
    let release: () => void = () => {};
    const { clock, state, controller, edit } = harness({
      serialize: () => new Promise((resolve) => (release = () => resolve(state.text))),
    });
    edit("one");
    await clock.advance(2000);
    edit("two");
    release();
    await settle();
    expect(controller.isDirty).toBe(true);
    await clock.advance(2000);
    release();
    await settle();
    expect(state.writes).toEqual(["two", "two"]);
  });

  it("the pending-save flush saves at once, and a clean document writes nothing", async () => {
    const { state, edit } = harness();
    const flush = state.flushes.get("doc:1")!;
    await flush();
    expect(state.writes).toEqual([]);
    edit("before quitting");
    await flush();
    expect(state.writes).toEqual(["before quitting"]);
  });

  it("a failed flush rejects and keeps the document dirty for the retry", async () => {
    const { clock, state, controller, edit } = harness();
    edit("x");
    state.failing = true;
    await expect(controller.flush()).rejects.toThrow("disk full");
    expect(controller.isDirty).toBe(true);
    state.failing = false;
    await clock.advance(5000);
    expect(state.writes).toEqual(["x"]);
  });

  it("a debounced snapshot still being made never lands after a newer flush", async () => {
    let release: () => void = () => {};
    const { clock, state, controller, edit } = harness({
      serialize: () => {
        const older = state.text;
        return new Promise((resolve) => (release = () => resolve(older)));
      },
    });
    edit("older");
    await clock.advance(2000);
    edit("newer");
    await controller.flush();
    release();
    await settle();
    expect(state.writes).toEqual(["newer"]);
  });

  it("closing writes unsaved edits, retries them after a failure and unregisters once written", async () => {
    const closedFailures: string[] = [];
    const { clock, state, controller, edit } = harness({ onClosedSaveFailed: (message) => closedFailures.push(message) });
    edit("last words");
    state.failing = true;
    controller.dispose();
    await settle();
    expect(closedFailures).toEqual(["Failed to write Markdown: disk full"]);
    expect(state.flushes.has("doc:1")).toBe(true);
    state.failing = false;
    await state.flushes.get("doc:1")!();
    expect(state.writes).toEqual(["last words"]);
    expect(state.flushes.has("doc:1")).toBe(false);
    await clock.advance(10000);
    expect(state.writes).toEqual(["last words"]);
  });

  it("closing a clean document writes nothing and unregisters", async () => {
    const { clock, state, controller } = harness();
    controller.dispose();
    await clock.advance(5000);
    expect(state.writes).toEqual([]);
    expect(state.flushes.size).toBe(0);
  });
});
