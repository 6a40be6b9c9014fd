import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DocumentSaveController, type SaveStatus, type SerializedDocument } from "../../../src/features/editor/save_controller";
import { flushPendingSaves } from "../../../src/features/shell/pending_saves";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";

// A document whose text the test changes; the controller serialises whatever it holds.
class Doc {
  text = "v0";
  serialized(): SerializedDocument {
    return { jsonContent: JSON.stringify({ type: "doc", text: this.text }), markdownContent: `${this.text}\n` };
  }
}

interface Setup {
  ipc: FakeIpc;
  doc: Doc;
  controller: DocumentSaveController;
  statuses: SaveStatus[];
  saved: () => string[];
  afterSaves: () => number;
}

function setup(options: { failures?: number; slowSerialize?: () => Promise<void> } = {}): Setup {
  const ipc = installFakeIpc();
  let failures = options.failures ?? 0;
  const written: string[] = [];
  ipc.answer("save_file_with_dual_format", (args) => {
    if (failures > 0) {
      failures -= 1;
      throw "Failed to write file: disk full";
    }
    written.push(String(args.markdownContent));
    return { node_id: "n", content: args.markdownContent, version: 1 };
  });
  const doc = new Doc();
  const statuses: SaveStatus[] = [];
  let afterSaves = 0;
  const controller = new DocumentSaveController({
    projectId: "p1",
    filePath: "Chapter.md",
    registryKey: "tiptap:p1:Chapter.md",
    logTag: "[TiptapEditor]",
    serialize: async () => {
      const snapshot = doc.serialized();
      await options.slowSerialize?.();
      return snapshot;
    },
    serializeSync: () => doc.serialized(),
    onStatusChange: (status) => statuses.push(status),
    onAfterSave: () => (afterSaves += 1),
  });
  return { ipc, doc, controller, statuses, saved: () => written, afterSaves: () => afterSaves };
}

function edit(s: Setup, text: string): void {
  s.doc.text = text;
  s.controller.noteEdit();
}

let current: Setup | null = null;
beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  current?.controller.dispose();
  current = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("DocumentSaveController", () => {
  it("saves 2000 ms after the last edit, never while typing goes on", async () => {
    const s = (current = setup());
    for (let second = 0; second < 10; second += 1) {
      edit(s, `typing ${second}`);
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(s.saved()).toEqual([]);
    await vi.advanceTimersByTimeAsync(999);
    expect(s.saved()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.saved()).toEqual(["typing 9\n"]);
    expect(s.ipc.calls[0]?.args).toEqual({ projectId: "p1", filePath: "Chapter.md", jsonContent: '{"type":"doc","text":"typing 9"}', markdownContent: "typing 9\n" });
    expect(s.controller.isDirty).toBe(false);
    expect(s.statuses.map((x) => [x.isSaving, x.error, x.lastSaved !== null])).toEqual([
      [true, null, false],
      [false, null, true],
    ]);
    expect(s.afterSaves()).toBe(1);
  });

  it("a clean document does not save, and markClean drops a pending save", async () => {
    const s = (current = setup());
    await vi.advanceTimersByTimeAsync(5000);
    edit(s, "loaded");
    s.controller.markClean();
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.saved()).toEqual([]);
    expect(s.controller.flush()).toBeUndefined();
  });

  it("flush saves at once, synchronously serialised, and cancels the timer", async () => {
    const s = (current = setup());
    edit(s, "switching files");
    const pending = s.controller.flush();
    expect(pending).toBeDefined();
    await pending;
    expect(s.saved()).toEqual(["switching files\n"]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.saved()).toHaveLength(1);
    expect(s.afterSaves()).toBe(1);
  });

  it("quitting flushes through the pending-save registry", async () => {
    const s = (current = setup());
    edit(s, "typed just before quit");
    await flushPendingSaves();
    expect(s.saved()).toEqual(["typed just before quit\n"]);
  });

  it("dispose writes unsaved changes once and leaves the registry", async () => {
    const s = (current = setup());
    edit(s, "closing");
    s.controller.dispose();
    s.controller.dispose();
    await settle();
    expect(s.saved()).toEqual(["closing\n"]);
    s.controller.noteEdit();
    await flushPendingSaves();
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.saved()).toHaveLength(1);
  });

  it("edits a closed view could not write stay unsaved and are written once the disk takes them", async () => {
    const s = (current = setup({ failures: 2 }));
    edit(s, "closing on a full disk");
    s.controller.dispose();
    await settle();
    expect(s.saved()).toEqual([]);
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Unmount save failed:", expect.any(Error));
    // Quitting now finds them unsaved; its flush tries them again.
    expect(await flushPendingSaves()).toEqual(["tiptap:p1:Chapter.md"]);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(2);
    await vi.advanceTimersByTimeAsync(10000);
    expect(s.saved()).toEqual(["closing on a full disk\n"]);
    expect(await flushPendingSaves()).toEqual([]);
  });

  it("an edit during a save keeps the document dirty and its own timer saves again", async () => {
    let release: () => void = () => {};
    const s = (current = setup({ slowSerialize: () => new Promise((resolve) => (release = resolve)) }));
    edit(s, "first");
    await vi.advanceTimersByTimeAsync(2000);
    edit(s, "second");
    release();
    await settle();
    expect(s.saved()).toEqual(["first\n"]);
    expect(s.controller.isDirty).toBe(true);
    await vi.advanceTimersByTimeAsync(2000);
    release();
    await settle();
    expect(s.saved()).toEqual(["first\n", "second\n"]);
    expect(s.controller.isDirty).toBe(false);
  });

  it("a debounced save still serialising when a flush writes newer text never overwrites it", async () => {
    let release: () => void = () => {};
    const s = (current = setup({ slowSerialize: () => new Promise((resolve) => (release = resolve)) }));
    edit(s, "older");
    await vi.advanceTimersByTimeAsync(2000);
    edit(s, "newer");
    await s.controller.flush();
    release();
    await settle();
    expect(s.saved()).toEqual(["newer\n"]);
  });

  it("a debounced save overtaken by dispose is dropped", async () => {
    let release: () => void = () => {};
    const s = (current = setup({ slowSerialize: () => new Promise((resolve) => (release = resolve)) }));
    edit(s, "older");
    await vi.advanceTimersByTimeAsync(2000);
    edit(s, "final");
    s.controller.dispose();
    release();
    await settle();
    expect(s.saved()).toEqual(["final\n"]);
  });

  it("a failed save keeps the edits, says so, and tries again by itself", async () => {
    const s = (current = setup({ failures: 2 }));
    edit(s, "precious");
    await vi.advanceTimersByTimeAsync(2000);
    expect(s.saved()).toEqual([]);
    expect(s.controller.isDirty).toBe(true);
    expect(s.statuses.at(-1)).toEqual({ isSaving: false, lastSaved: null, error: "Failed to write file: disk full" });
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Save failed:", expect.any(Error));
    // The retries back off: 5 s, then 10 s.
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(2);
    await vi.advanceTimersByTimeAsync(9999);
    expect(s.saved()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.saved()).toEqual(["precious\n"]);
    expect(s.controller.isDirty).toBe(false);
    expect(s.statuses.at(-1)?.error).toBeNull();
    await vi.advanceTimersByTimeAsync(120000);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(3);
  });

  it("after a failure the next keystroke schedules a normal save", async () => {
    const s = (current = setup({ failures: 1 }));
    edit(s, "a");
    await vi.advanceTimersByTimeAsync(2000);
    edit(s, "ab");
    await vi.advanceTimersByTimeAsync(2000);
    expect(s.saved()).toEqual(["ab\n"]);
  });

  it("a failed flush marks the document dirty again and the retry saves it", async () => {
    const s = (current = setup({ failures: 1 }));
    edit(s, "flushed");
    await s.controller.flush();
    expect(s.controller.isDirty).toBe(true);
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Flush save failed:", expect.any(Error));
    expect(s.statuses.at(-1)?.error).toBe("Failed to write file: disk full");
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.saved()).toEqual(["flushed\n"]);
  });
});
