import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deleteProject, deleteTreeNode, updateTreeNode } from "../../../src/bindings/commands";
import { deleteWithOpenDocuments, movedPath, renameWithOpenDocuments } from "../../../src/features/editor/document_moves";
import { DocumentSaveController } from "../../../src/features/editor/save_controller";
import { flushPendingSaves } from "../../../src/features/shell/pending_saves";
import { settled } from "../../../src/ipc/settled";
import { installFakeIpc, settle } from "../../support/fake_ipc";
import { recordingRegister } from "../../support/pending_save_keys";
import { TestClock } from "../../support/test_clock";

// Projects on a disk that can hold a write back or refuse it, open documents saving there,
// and renames as the tree makes them. The disk keys are "project:path".
function setup() {
  const ipc = installFakeIpc();
  const clock = new TestClock();
  const disk = new Map<string, string>();
  const faults = { failures: 0, refuseRename: false, held: null as Promise<void> | null, heldDelete: null as Promise<void> | null };
  const registered = new Set<string>();
  ipc.answer("save_file_with_dual_format", async (args) => {
    if (faults.held !== null) await faults.held;
    if (faults.failures > 0) {
      faults.failures -= 1;
      throw "Failed to write file: disk full";
    }
    disk.set(`${String(args.projectId)}:${String(args.filePath)}`, String(args.markdownContent));
    return { node_id: "n", content: args.markdownContent, version: 1 };
  });
  ipc.answer("update_tree_node", (args) => {
    if (faults.refuseRename) throw "Failed to rename node: File exists";
    const from = `${String(args.projectId)}:${String(args.oldPath)}`;
    const to = from.slice(0, from.lastIndexOf("/") + 1 || from.indexOf(":") + 1) + String(args.newName);
    for (const [key, text] of [...disk]) {
      if (key !== from && !key.startsWith(`${from}/`)) continue;
      disk.delete(key);
      disk.set(to + key.slice(from.length), text);
    }
    return { id: "n", project_id: args.projectId, parent_id: null, node_type: "file", name: args.newName, sort_order: 0, created_at: "", updated_at: "" };
  });
  ipc.answer("delete_project", (args) => {
    for (const key of [...disk.keys()]) if (key.startsWith(`${String(args.projectId)}:`)) disk.delete(key);
    return null;
  });
  ipc.answer("delete_tree_node", async (args) => {
    if (faults.heldDelete !== null) await faults.heldDelete;
    const gone = `${String(args.projectId)}:${String(args.nodePath)}`;
    for (const key of [...disk.keys()]) if (key === gone || key.startsWith(`${gone}/`)) disk.delete(key);
    return null;
  });
  const controllers: DocumentSaveController[] = [];
  const open = (projectId: string, filePath: string) => {
    const doc = { text: "" };
    const controller = new DocumentSaveController({
      projectId,
      filePath,
      registryKind: "tiptap",
      logTag: "[TiptapEditor]",
      serialize: async () => ({ jsonContent: "{}", markdownContent: doc.text }),
      serializeSync: () => ({ jsonContent: "{}", markdownContent: doc.text }),
      clock,
      register: recordingRegister(registered),
    });
    controllers.push(controller);
    return {
      controller,
      edit: (text: string) => {
        doc.text = text;
        controller.noteEdit();
      },
    };
  };
  const rename = (projectId: string, from: string, newName: string) =>
    renameWithOpenDocuments(projectId, from, from.slice(0, from.lastIndexOf("/") + 1) + newName, () => settled(updateTreeNode(projectId, from, newName)));
  const hold = () => {
    let release = () => {};
    faults.held = new Promise<void>((resolve) => (release = resolve));
    return () => {
      faults.held = null;
      release();
    };
  };
  const remove = (projectId: string, path: string) =>
    deleteWithOpenDocuments(projectId, path, () => (path === "" ? settled(deleteProject(projectId)) : settled(deleteTreeNode(projectId, path))));
  return { ipc, clock, disk, faults, registered, controllers, open, rename, remove, hold };
}

let current: ReturnType<typeof setup> | null = null;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  if (current !== null) {
    current.faults.failures = 0;
    for (const controller of current.controllers) controller.dispose();
    await flushPendingSaves();
  }
  current = null;
  vi.restoreAllMocks();
});

describe("movedPath", () => {
  it.each<[string, string, string, string | null]>([
    ["Outline.md", "Outline.md", "Plan.md", "Plan.md"],
    ["Drafts/Outline.md", "Drafts", "Plans", "Plans/Outline.md"],
    ["Drafts/Deep/Scene.md", "Drafts/Deep", "Drafts/Wide", "Drafts/Wide/Scene.md"],
    ["Draftsman.md", "Drafts", "Plans", null],
    ["Drafts.md", "Drafts", "Plans", null],
    ["Outline.md", "Drafts", "Plans", null],
  ])("%s after %s became %s is %s", (path, from, to, moved) => {
    expect(movedPath(path, from, to)).toBe(moved);
  });
});

describe("an open document renamed in the tree", () => {
  it("writes what was typed before the rename into the new file and never makes the old one again", async () => {
    const s = (current = setup());
    const outline = s.open("p1", "Outline.md");
    outline.edit("typed before");
    expect((await s.rename("p1", "Outline.md", "Plan.md")).status).toBe("ok");
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plan.md": "typed before" });
    outline.edit("typed before, typed after");
    await s.clock.advance(2000);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plan.md": "typed before, typed after" });
    // A quit finds the document under its new name.
    outline.edit("typed before quitting");
    expect([...s.registered]).toEqual(["tiptap:p1:Plan.md"]);
    expect(await flushPendingSaves()).toEqual([]);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plan.md": "typed before quitting" });
  });

  it("lets a save already on its way land before the rename, and saves after it under the new name", async () => {
    const s = (current = setup());
    const outline = s.open("p1", "Outline.md");
    outline.edit("on its way");
    const release = s.hold();
    await s.clock.advance(2000);
    outline.edit("typed meanwhile");
    const renamed = s.rename("p1", "Outline.md", "Plan.md");
    await settle();
    expect(s.ipc.callsOf("update_tree_node")).toBe(0);
    release();
    expect((await renamed).status).toBe("ok");
    await s.clock.advance(2000);
    expect(s.ipc.calls.map((call) => [call.name, call.args.filePath ?? call.args.oldPath])).toEqual([
      ["save_file_with_dual_format", "Outline.md"],
      ["save_file_with_dual_format", "Outline.md"],
      ["update_tree_node", "Outline.md"],
    ]);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plan.md": "typed meanwhile" });
  });

  it("keeps saving under the old name when the rename fails", async () => {
    const s = (current = setup());
    const outline = s.open("p1", "Outline.md");
    s.faults.refuseRename = true;
    expect(await s.rename("p1", "Outline.md", "Plan.md")).toEqual({ status: "error", error: "Failed to rename node: File exists" });
    outline.edit("still here");
    await s.clock.advance(2000);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Outline.md": "still here" });
    expect([...s.registered]).toEqual(["tiptap:p1:Outline.md"]);
  });

  it("moves the documents inside a renamed folder and leaves every other one where it is", async () => {
    const s = (current = setup());
    const docs = [s.open("p1", "Drafts/Outline.md"), s.open("p1", "Drafts/Deep/Scene.md"), s.open("p1", "Draftsman.md"), s.open("p2", "Drafts/Outline.md")];
    expect((await s.rename("p1", "Drafts", "Plans")).status).toBe("ok");
    docs.forEach((doc, n) => doc.edit(`text ${n}`));
    await s.clock.advance(2000);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plans/Outline.md": "text 0", "p1:Plans/Deep/Scene.md": "text 1", "p1:Draftsman.md": "text 2", "p2:Drafts/Outline.md": "text 3" });
  });

  it("writes the edits a closed view could not write yet into the new file once the disk takes them", async () => {
    const s = (current = setup());
    const outline = s.open("p1", "Outline.md");
    s.faults.failures = 2;
    outline.edit("left by a closed view");
    outline.controller.dispose();
    expect((await s.rename("p1", "Outline.md", "Plan.md")).status).toBe("ok");
    expect(Object.fromEntries(s.disk)).toEqual({});
    await s.clock.advance(10000);
    expect(Object.fromEntries(s.disk)).toEqual({ "p1:Plan.md": "left by a closed view" });
    expect(s.registered.size).toBe(0);
  });
});

describe("an open document deleted in the tree", () => {
  it.each([
    ["the document itself", "Drafts/Outline.md"],
    ["a folder above it", "Drafts"],
  ])("deletes %s only once the save on its way has landed, so the file does not come back", async (_what, deleted) => {
    const s = (current = setup());
    const outline = s.open("p1", "Drafts/Outline.md");
    outline.edit("on its way");
    const release = s.hold();
    await s.clock.advance(2000);
    const removed = s.remove("p1", deleted);
    await settle();
    expect(s.ipc.callsOf("delete_tree_node")).toBe(0);
    release();
    expect((await removed).status).toBe("ok");
    expect(s.ipc.calls.map((call) => call.name)).toEqual(["save_file_with_dual_format", "delete_tree_node"]);
    expect(Object.fromEntries(s.disk)).toEqual({});
  });

  it.each([
    ["a dirty view whose timed save has not begun", 0, false, "Drafts"],
    ["a closed view still retrying a save the full disk refused", 1, true, "Drafts"],
    ["a dirty view of a deleted project", 0, false, ""],
    ["a closed view of a deleted project still retrying", 1, true, ""],
  ])("drops what %s had not written once the delete has gone through", async (_what, failures, closed, deleted) => {
    const s = (current = setup());
    const outline = s.open("p1", "Drafts/Outline.md");
    s.faults.failures = failures;
    outline.edit("typed just before the delete");
    if (closed) outline.controller.dispose();
    await settle();
    expect((await s.remove("p1", deleted)).status).toBe("ok");
    await s.clock.advance(120000);
    outline.controller.dispose();
    expect(await flushPendingSaves()).toEqual([]);
    expect(Object.fromEntries(s.disk)).toEqual({});
    expect(s.registered.size).toBe(0);
  });

  it("holds a save that falls due while the delete is on its way, and drops it once the file is gone", async () => {
    const s = (current = setup());
    const outline = s.open("p1", "Drafts/Outline.md");
    outline.edit("typed just before the delete");
    let release = () => {};
    s.faults.heldDelete = new Promise<void>((resolve) => (release = resolve));
    const removed = s.remove("p1", "Drafts/Outline.md");
    await s.clock.advance(2000);
    release();
    expect((await removed).status).toBe("ok");
    await s.clock.advance(10000);
    expect(s.ipc.calls.map((call) => call.name)).toEqual(["delete_tree_node"]);
    expect(Object.fromEntries(s.disk)).toEqual({});
  });

  it("waits for no document of another folder or project", async () => {
    const s = (current = setup());
    const other = s.open("p1", "Draftsman.md");
    const elsewhere = s.open("p2", "Drafts/Outline.md");
    other.edit("held");
    elsewhere.edit("held too");
    const release = s.hold();
    await s.clock.advance(2000);
    expect((await s.remove("p1", "Drafts")).status).toBe("ok");
    release();
  });
});
