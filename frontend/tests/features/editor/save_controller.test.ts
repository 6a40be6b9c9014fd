import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DocumentSaveController, type SaveStatus, type SerializedDocument } from "../../../src/features/editor/save_controller";
import { flushPendingSaves } from "../../../src/features/shell/pending_saves";
import { saveStatusText } from "../../../src/features/document_views/view_states";
import type { Failure } from "../../../src/ipc/command_failure";
import { installFakeIpc, rejectionWithKind, settle } from "../../support/fake_ipc";
import { recordingRegister } from "../../support/pending_save_keys";
import { TestClock } from "../../support/test_clock";

const KEY = "tiptap:p1:Chapter.md";
// What the native side answers a write on a full disk: words that do not say so, the kind
// and the record that do.
const DISK_FULL: Failure = { error: "Failed to write file: os error 28", kind: "io", record: { cause: "disk_full" } };

// How a debounced save serialises: at once, or held until the test releases it, with the
// snapshot taken when the save starts or only when it is released.
type Serializer = "at once" | "snapshot first" | "snapshot on release";

interface SetupOptions {
  /** The disk refuses this many writes before it takes one. */
  failures?: number;
  serializer?: Serializer;
  onClosedSaveFailed?: (failure: Failure) => void;
}

// A document whose text the test changes, a disk that can be full, the writes that landed,
// the times writes were tried, and the keys the pending-save registry holds.
function setup({ failures = 0, serializer = "at once", onClosedSaveFailed }: SetupOptions = {}) {
  const ipc = installFakeIpc();
  const clock = new TestClock();
  const disk = { failures };
  const written: string[] = [];
  const attempts: number[] = [];
  ipc.answer("save_file_with_dual_format", (args) => {
    attempts.push(clock.time);
    if (disk.failures > 0) {
      disk.failures -= 1;
      throw rejectionWithKind(DISK_FULL.error, "io", DISK_FULL.record);
    }
    written.push(String(args.markdownContent));
    return { node_id: "n", content: args.markdownContent, version: 1 };
  });
  const doc = { text: "v0" };
  const serialized = (): SerializedDocument => ({ jsonContent: JSON.stringify({ type: "doc", text: doc.text }), markdownContent: `${doc.text}\n` });
  const gate = { release: () => {} };
  const statuses: SaveStatus[] = [];
  const registered = new Set<string>();
  let afterSaves = 0;
  const controller = new DocumentSaveController({
    projectId: "p1",
    filePath: "Chapter.md",
    registryKind: "tiptap",
    logTag: "[TiptapEditor]",
    serialize: async () => {
      if (serializer === "at once") return serialized();
      const first = serialized();
      await new Promise<void>((resolve) => (gate.release = resolve));
      return serializer === "snapshot first" ? first : serialized();
    },
    serializeSync: serialized,
    onStatusChange: (status) => statuses.push(status),
    onAfterSave: () => (afterSaves += 1),
    ...(onClosedSaveFailed === undefined ? {} : { onClosedSaveFailed }),
    clock,
    register: recordingRegister(registered),
  });
  const edit = (text: string) => {
    doc.text = text;
    controller.noteEdit();
  };
  const release = () => gate.release();
  return { ipc, clock, disk, controller, statuses, written, attempts, registered, afterSaves: () => afterSaves, edit, release };
}

type Setup = ReturnType<typeof setup>;

let current: Setup | null = null;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  // Whatever a test left behind leaves the shared registry.
  if (current !== null) {
    current.disk.failures = 0;
    current.controller.dispose();
    await flushPendingSaves();
  }
  current = null;
  vi.restoreAllMocks();
});

describe("save controller", () => {
  it("saves once, 2000 ms after the last of a run of edits", async () => {
    const s = (current = setup());
    for (let second = 0; second < 4; second += 1) {
      s.edit(`typing ${second}`);
      await s.clock.advance(1000);
    }
    expect(s.written).toEqual([]);
    await s.clock.advance(999);
    expect(s.written).toEqual([]);
    await s.clock.advance(1);
    expect(s.written).toEqual(["typing 3\n"]);
    expect(s.ipc.calls[0]?.args).toEqual({ projectId: "p1", filePath: "Chapter.md", jsonContent: '{"type":"doc","text":"typing 3"}', markdownContent: "typing 3\n" });
    expect(s.controller.isDirty).toBe(false);
    expect(s.statuses.map((x) => [x.isSaving, x.error, x.lastSaved !== null])).toEqual([
      [true, null, false],
      [false, null, true],
    ]);
    expect(s.statuses.at(-1)).toEqual({ isSaving: false, lastSaved: new Date(5000), error: null });
    expect(s.afterSaves()).toBe(1);
  });

  // Edits at the given times (ms); the saves that follow, as [time, the text written].
  const every = (step: number, until: number) => Array.from({ length: Math.floor(until / step) + 1 }, (_, i) => i * step);
  it.each<[string, number[], Array<[number, string]>]>([
    ["one edit", [0], [[2000, "e0"]]],
    ["a pause of 2 s between two runs", [0, 1000, 4000, 5000], [[3000, "e1000"], [7000, "e5000"]]],
    ["edits 1.5 s apart", [0, 1500, 3000, 4500, 6000], [[5000, "e4500"], [8000, "e6000"]]],
    ["a last edit just before the longest wait", [0, 1800, 3600, 4900], [[5000, "e4900"]]],
    ["steady typing for 11.7 s", every(300, 11700), [[5000, "e4800"], [10100, "e9900"], [13700, "e11700"]]],
  ])("%s: a run of edits saves 2000 ms after its last edit, and at least every 5000 ms while it goes on", async (_, edits, saves) => {
    const s = (current = setup());
    const landed: Array<[number, string]> = [];
    s.ipc.answer("save_file_with_dual_format", (args) => {
      landed.push([s.clock.time, String(args.markdownContent).trim()]);
      return { node_id: "n", content: args.markdownContent, version: 1 };
    });
    for (const at of edits) {
      await s.clock.advance(at - s.clock.time);
      s.edit(`e${at}`);
    }
    await s.clock.advance(20000);
    expect(landed).toEqual(saves);
    expect(s.controller.isDirty).toBe(false);
  });

  it("a clean document does not save, and markClean drops a pending save", async () => {
    const s = (current = setup());
    await s.clock.advance(5000);
    s.edit("loaded");
    s.controller.markClean();
    await s.clock.advance(5000);
    expect(s.written).toEqual([]);
    expect(s.controller.flush()).toBeUndefined();
  });

  it("flush saves at once, synchronously serialised, and cancels the timer", async () => {
    const s = (current = setup());
    s.edit("switching files");
    const pending = s.controller.flush();
    expect(pending).toBeDefined();
    await pending;
    expect(s.written).toEqual(["switching files\n"]);
    await s.clock.advance(5000);
    expect(s.written).toHaveLength(1);
    expect(s.afterSaves()).toBe(1);
  });

  it("quitting flushes through the pending-save registry, and a clean document writes nothing", async () => {
    const s = (current = setup());
    await flushPendingSaves();
    expect(s.written).toEqual([]);
    s.edit("typed just before quit");
    await flushPendingSaves();
    expect(s.written).toEqual(["typed just before quit\n"]);
  });

  it("dispose writes unsaved changes once and leaves the registry", async () => {
    const s = (current = setup());
    s.edit("closing");
    s.controller.dispose();
    s.controller.dispose();
    await settle();
    expect(s.written).toEqual(["closing\n"]);
    expect(s.registered.has(KEY)).toBe(false);
    s.controller.noteEdit();
    await flushPendingSaves();
    await s.clock.advance(5000);
    expect(s.written).toHaveLength(1);
  });

  it("closing a clean document writes nothing and unregisters", async () => {
    const s = (current = setup());
    s.controller.dispose();
    await s.clock.advance(5000);
    expect(s.written).toEqual([]);
    expect(s.registered.size).toBe(0);
  });

  it.each([
    ["its own retry", (s: Setup) => s.clock.advance(10000)],
    ["a quit's flush", async () => expect(await flushPendingSaves()).toEqual([])],
  ])("edits a closed view could not write stay unsaved and are written by %s once the disk takes them", async (_, landing) => {
    const closedFailures: Failure[] = [];
    const s = (current = setup({ failures: 2, onClosedSaveFailed: (failure) => closedFailures.push(failure) }));
    s.edit("closing on a full disk");
    s.controller.dispose();
    await settle();
    expect(s.written).toEqual([]);
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Unmount save failed:", expect.any(Error));
    expect(closedFailures).toEqual([DISK_FULL]);
    // Quitting now finds them unsaved; its flush tries them again.
    expect(await flushPendingSaves()).toEqual([KEY]);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(2);
    expect(s.registered.has(KEY)).toBe(true);
    await landing(s);
    expect(s.written).toEqual(["closing on a full disk\n"]);
    expect(s.registered.has(KEY)).toBe(false);
    expect(await flushPendingSaves()).toEqual([]);
    await s.clock.advance(60000);
    expect(s.written).toHaveLength(1);
  });

  it.each([
    { serializer: "snapshot first" as const, writes: ["first\n", "second\n"] },
    { serializer: "snapshot on release" as const, writes: ["second\n", "second\n"] },
  ])("an edit during a save ($serializer) keeps the document dirty and its own timer saves again", async ({ serializer, writes }) => {
    const s = (current = setup({ serializer }));
    s.edit("first");
    await s.clock.advance(2000);
    s.edit("second");
    s.release();
    await settle();
    expect(s.written).toEqual(writes.slice(0, 1));
    expect(s.controller.isDirty).toBe(true);
    await s.clock.advance(2000);
    s.release();
    await settle();
    expect(s.written).toEqual(writes);
    expect(s.controller.isDirty).toBe(false);
  });

  it("a debounced save still serialising when a flush writes newer text never overwrites it", async () => {
    const s = (current = setup({ serializer: "snapshot first" }));
    s.edit("older");
    await s.clock.advance(2000);
    s.edit("newer");
    await s.controller.flush();
    s.release();
    await settle();
    expect(s.written).toEqual(["newer\n"]);
  });

  it("a debounced save overtaken by dispose is dropped", async () => {
    const s = (current = setup({ serializer: "snapshot first" }));
    s.edit("older");
    await s.clock.advance(2000);
    s.edit("final");
    s.controller.dispose();
    s.release();
    await settle();
    expect(s.written).toEqual(["final\n"]);
  });

  it("a failed save keeps the edits, says so, and tries again by itself", async () => {
    const s = (current = setup({ failures: 2 }));
    s.edit("precious");
    await s.clock.advance(2000);
    expect(s.written).toEqual([]);
    expect(s.controller.isDirty).toBe(true);
    expect(s.statuses.at(-1)).toEqual({ isSaving: false, lastSaved: null, error: DISK_FULL });
    expect(saveStatusText(s.statuses.at(-1)!)).toBe(
      "Save failed: The disk is full. Free up some space on it, then try again. Your edits are kept and will be saved again.",
    );
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Save failed:", expect.any(Error));
    // The retries back off: 5 s, then 10 s.
    await s.clock.advance(5000);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(2);
    await s.clock.advance(9999);
    expect(s.written).toEqual([]);
    await s.clock.advance(1);
    expect(s.written).toEqual(["precious\n"]);
    expect(s.controller.isDirty).toBe(false);
    expect(s.statuses.at(-1)?.error).toBeNull();
    await s.clock.advance(120000);
    expect(s.ipc.callsOf("save_file_with_dual_format")).toBe(3);
  });

  it("a lasting failure is tried less and less often, up to once a minute, and the next edit starts over", async () => {
    const s = (current = setup({ failures: Number.POSITIVE_INFINITY }));
    s.edit("on a full disk");
    await s.clock.advance(200000);
    expect(s.attempts).toEqual([2000, 7000, 17000, 37000, 77000, 137000, 197000]);
    s.edit("typed on");
    await s.clock.advance(7000);
    expect(s.attempts.slice(7)).toEqual([202000, 207000]);
  });

  it("after a failure the next keystroke schedules a normal save", async () => {
    const s = (current = setup({ failures: 1 }));
    s.edit("a");
    await s.clock.advance(2000);
    s.edit("ab");
    await s.clock.advance(2000);
    expect(s.written).toEqual(["ab\n"]);
  });

  it("a save that fails while a newer edit waits leaves that edit its own 2000 ms", async () => {
    const s = (current = setup({ failures: 1, serializer: "snapshot first" }));
    s.edit("a");
    await s.clock.advance(2000);
    s.edit("ab");
    s.release();
    await settle();
    expect(s.statuses.at(-1)?.error).toEqual(DISK_FULL);
    await s.clock.advance(2000);
    s.release();
    await settle();
    expect(s.written).toEqual(["ab\n"]);
    expect(s.attempts).toEqual([2000, 4000]);
  });

  it("a failed flush rejects, marks the document dirty again and the retry saves it", async () => {
    const s = (current = setup({ failures: 1 }));
    s.edit("flushed");
    await expect(s.controller.flush()).rejects.toThrow(DISK_FULL.error);
    expect(s.controller.isDirty).toBe(true);
    expect(console.error).toHaveBeenCalledWith("[TiptapEditor] Flush save failed:", expect.any(Error));
    expect(s.statuses.at(-1)?.error).toEqual(DISK_FULL);
    await s.clock.advance(5000);
    expect(s.written).toEqual(["flushed\n"]);
  });
});

describe("a view opened on a file whose closed view still has edits to write", () => {
  const takeOver = () => DocumentSaveController.takeOverClosed<SerializedDocument>("tiptap", "p1", "Chapter.md");

  it("takes the edits over: the closed view stops trying and leaves the registry to the new view", async () => {
    const closedFailures: Failure[] = [];
    const s = (current = setup({ failures: Number.POSITIVE_INFINITY, onClosedSaveFailed: (failure) => closedFailures.push(failure) }));
    s.edit("typed on a full disk");
    s.controller.dispose();
    await settle();
    const taken = await takeOver();
    expect(taken?.snapshot.markdownContent).toBe("typed on a full disk\n");
    expect(s.registered.has(KEY)).toBe(false);
    s.disk.failures = 0;
    await s.clock.advance(120000);
    expect(s.attempts).toHaveLength(1);
    expect(closedFailures).toHaveLength(1);
    expect(await takeOver()).toBeNull();
  });

  it("finds nothing to take over when the closing write on its way lands", async () => {
    const s = (current = setup());
    s.edit("closing");
    s.controller.dispose();
    expect(await takeOver()).toBeNull();
    expect(s.written).toEqual(["closing\n"]);
  });
});
