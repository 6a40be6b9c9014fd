import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectUiState, TreeNode } from "../../../src/bindings/types";
import { FileTreeController, saveArguments, type Timers } from "../../../src/features/files/file_tree_controller";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";

function node(id: string, parent: string | null, type: "file" | "folder", name: string): TreeNode {
  return { id, project_id: "p1", parent_id: parent, node_type: type, name, sort_order: 0, created_at: "", updated_at: "" };
}

// A clock the test moves by hand.
class ManualTimers implements Timers {
  now = 0;
  #next = 1;
  readonly #due = new Map<number, { at: number; run: () => void }>();
  setTimeout(run: () => void, ms: number): unknown {
    const id = this.#next++;
    this.#due.set(id, { at: this.now + ms, run });
    return id;
  }
  clearTimeout(handle: unknown): void {
    this.#due.delete(handle as number);
  }
  advance(ms: number): void {
    this.now += ms;
    for (const [id, timer] of [...this.#due].sort((a, b) => a[1].at - b[1].at)) {
      if (timer.at > this.now) continue;
      this.#due.delete(id);
      timer.run();
    }
  }
}

let fake: FakeIpc;
let tree: TreeNode[];
let stored: ProjectUiState | null;
let timers: ManualTimers;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  tree = [node("a", null, "folder", "Chapters"), node("b", "a", "file", "One.md"), node("c", "a", "folder", "Drafts"), node("d", null, "file", "Outline.md")];
  stored = null;
  timers = new ManualTimers();
  fake = installFakeIpc()
    .answer("get_tree", () => tree)
    .answer("get_tree_state", () => stored)
    .answer("save_tree_state", (args) => ({ project_id: "p1", updated_at: "", ...args }));
});

const saves = () => fake.calls.filter((call) => call.name === "save_tree_state").map((call) => call.args);

describe("restoring the view state", () => {
  it("opens the stored folders that still exist and hands back the stored file", async () => {
    stored = { project_id: "p1", last_selected_file_path: "Chapters/One.md", expanded_folder_paths: ["Chapters", "Gone", "Outline.md"], updated_at: "" };
    const controller = new FileTreeController("p1", timers);
    const file = await controller.open();
    expect(file?.data.path).toBe("Chapters/One.md");
    expect([...controller.getSnapshot().expanded]).toEqual(["Chapters"]);
    expect(controller.getSnapshot().selectedPath).toBe("Chapters/One.md");
    // A second panel on the same project neither reads again nor opens the file again.
    expect(await controller.open()).toBeNull();
    expect(fake.callsOf("get_tree")).toBe(1);
  });

  it.each<[string, string | null]>([
    ["a file that no longer exists", "Chapters/Gone.md"],
    ["a folder", "Chapters"],
    ["nothing", null],
  ])("opens nothing when the stored selection is %s", async (_case, last) => {
    stored = { project_id: "p1", last_selected_file_path: last, expanded_folder_paths: null, updated_at: "" };
    const controller = new FileTreeController("p1", timers);
    expect(await controller.open()).toBeNull();
    expect(controller.getSnapshot().selectedPath).toBeNull();
  });

  it("keeps a failed read of the state to the log", async () => {
    fake.answer("get_tree_state", () => {
      throw "Database error: locked";
    });
    const controller = new FileTreeController("p1", timers);
    expect(await controller.open()).toBeNull();
    expect(controller.getSnapshot().error).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Failed to restore UI state:", "Database error: locked");
  });
});

describe("saving the view state", () => {
  it("waits a second after the restore, then saves 500 ms after the last change", async () => {
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    controller.toggle("Chapters");
    timers.advance(600);
    expect(saves()).toEqual([]);

    timers.advance(400);
    controller.select("Chapters/One.md");
    timers.advance(300);
    controller.toggle("Chapters/Drafts");
    timers.advance(499);
    expect(saves()).toEqual([]);
    timers.advance(1);
    await settle();
    expect(saves()).toEqual([{ projectId: "p1", lastSelectedFilePath: "Chapters/One.md", expandedFolderPaths: ["Chapters", "Chapters/Drafts"], scrollPosition: null }]);
  });

  it.each<[string | null, string | null, string[], ReturnType<typeof saveArguments>]>([
    ["a.md", null, ["B", "A"], { lastSelectedFilePath: "a.md", expandedFolderPaths: ["A", "B"] }],
    [null, "old.md", [], { lastSelectedFilePath: "old.md", expandedFolderPaths: null }],
    [null, null, [], { lastSelectedFilePath: null, expandedFolderPaths: null }],
  ])("selection %s, last known %s, open %j", (selected, lastKnown, open, expected) => {
    expect(saveArguments(selected, lastKnown, new Set(open))).toEqual(expected);
  });

  it("sends the last file known after the selection moved to a folder", async () => {
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    timers.advance(1000);
    controller.select("Outline.md");
    controller.select("Chapters");
    timers.advance(500);
    await settle();
    expect(saves().map((args) => args.lastSelectedFilePath)).toEqual(["Outline.md"]);
  });

  it("saves nothing once the project is closed", async () => {
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    timers.advance(1000);
    controller.toggle("Chapters");
    controller.dispose();
    timers.advance(500);
    expect(saves()).toEqual([]);
  });
});

describe("loading and the tree operations", () => {
  it("shows a failed load as a sentence and loads again on retry, then restores", async () => {
    let fail = true;
    fake.answer("get_tree", () => {
      if (fail) throw "I/O error: Permission denied (os error 13)";
      return tree;
    });
    stored = { project_id: "p1", last_selected_file_path: "Outline.md", expanded_folder_paths: null, updated_at: "" };
    const controller = new FileTreeController("p1", timers);
    expect(await controller.open()).toBeNull();
    expect(controller.getSnapshot()).toMatchObject({ loading: false, error: "A file operation failed. Please try again.", index: null });
    fail = false;
    expect((await controller.retry())?.data.path).toBe("Outline.md");
    expect(controller.getSnapshot().error).toBeNull();
  });

  it("keeps open folders that survive a reload, by path", async () => {
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    controller.toggle("Chapters");
    controller.toggle("Chapters/Drafts");
    // An agent renamed Drafts; the node ids are new on every read.
    tree = [node("x", null, "folder", "Chapters"), node("y", "x", "folder", "Sketches"), node("z", null, "file", "Outline.md")];
    await controller.load(true);
    expect([...controller.getSnapshot().expanded]).toEqual(["Chapters"]);
  });

  it("creates inside a folder, reloads and opens the folder", async () => {
    fake.answer("create_tree_node", (args) => {
      tree = [...tree, node("n", "a", "file", String(args.name))];
      return node("n", null, "file", String(args.name));
    });
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    const result = await controller.create("Chapters", "Two.md", "file");
    expect(result.status).toBe("ok");
    expect(fake.calls.find((call) => call.name === "create_tree_node")?.args).toEqual({ projectId: "p1", parentPath: "Chapters", name: "Two.md", nodeType: "file" });
    expect(controller.getSnapshot().index?.idByPath.has("Chapters/Two.md")).toBe(true);
    expect(controller.getSnapshot().expanded.has("Chapters")).toBe(true);
  });

  it("hands a refused operation's text back and leaves the tree as it was", async () => {
    fake.answer("update_tree_node", () => {
      throw "Failed to rename node: File exists (os error 17)";
    });
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    expect(await controller.rename("Outline.md", "Chapters")).toEqual({ status: "error", error: "Failed to rename node: File exists (os error 17)" });
    expect(fake.callsOf("get_tree")).toBe(1);
  });

  it("clears the selection after a deletion", async () => {
    fake.answer("delete_tree_node", () => {
      tree = tree.filter((entry) => entry.name !== "Outline.md");
      return null;
    });
    const controller = new FileTreeController("p1", timers);
    await controller.open();
    controller.select("Outline.md");
    expect((await controller.remove("Outline.md")).status).toBe("ok");
    expect(controller.getSnapshot().selectedPath).toBeNull();
    expect(controller.getSnapshot().index?.idByPath.has("Outline.md")).toBe(false);
  });
});

describe("live refresh", () => {
  it("reloads on this project's file changes by an agent, keeping the open folders", async () => {
    vi.stubGlobal("window", new EventTarget());
    const controller = new FileTreeController("p1", timers);
    controller.follow();
    await controller.open();
    controller.toggle("Chapters");
    for (const [projectId, domain] of [["p2", "files"], ["p1", "shots"]]) fake.send("mcp-data-changed", { projectId, domain });
    await settle();
    expect(fake.callsOf("get_tree")).toBe(1);
    tree = [...tree, node("e", "a", "file", "Two.md")];
    fake.send("mcp-data-changed", { projectId: "p1", domain: "files" });
    await settle();
    expect(fake.callsOf("get_tree")).toBe(2);
    expect(controller.getSnapshot().index?.idByPath.has("Chapters/Two.md")).toBe(true);
    expect([...controller.getSnapshot().expanded]).toEqual(["Chapters"]);
    controller.dispose();
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
    vi.unstubAllGlobals();
  });
});
