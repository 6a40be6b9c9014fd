import { describe, expect, it } from "vitest";
import type { TreeNode } from "../../../src/bindings/types";
import { fileKind, type FileKind } from "../../../src/features/files/file_kinds";
import { buildTreeIndex, fileRouteByPath, isOpenFileState, parentPathOf, visibleRows } from "../../../src/features/files/tree_items";

function node(id: string, parent: string | null, type: "file" | "folder", name: string): TreeNode {
  return { id, project_id: "p1", parent_id: parent, node_type: type, name, sort_order: 0, created_at: "", updated_at: "" };
}

// A small project as the native side lists it: parents before children, in walk order.
const NODES = [
  node("1", null, "file", "Outline.md"),
  node("2", null, "folder", "Chapters"),
  node("3", "2", "file", "Chapter 10.md"),
  node("4", "2", "file", "Chapter 2.md"),
  node("5", "2", "folder", "Drafts"),
  node("6", "5", "file", "old.txt"),
  node("7", null, "folder", "Art"),
];

describe("fileKind", () => {
  it.each<[string, FileKind]>([
    ["cover.PNG", "image"],
    ["a.jpeg", "image"],
    ["logo.svg", "image"],
    ["photo.HEIC", "image"],
    ["Scene 1.fountain", "screenplay"],
    ["Scene.FOUNTAIN", "screenplay"],
    ["Chapter.md", "markdown"],
    ["README.MD", "markdown"],
    ["notes.txt", "other"],
    ["png", "other"],
    ["archive.md.bak", "other"],
  ])("%s is %s", (name, kind) => {
    expect(fileKind(name)).toBe(kind);
  });
});

describe("buildTreeIndex", () => {
  const index = buildTreeIndex(NODES);

  it("joins the names from the top down into paths, both ways", () => {
    expect([...index.idByPath]).toEqual([
      ["Outline.md", "1"],
      ["Chapters", "2"],
      ["Chapters/Chapter 10.md", "3"],
      ["Chapters/Chapter 2.md", "4"],
      ["Chapters/Drafts", "5"],
      ["Chapters/Drafts/old.txt", "6"],
      ["Art", "7"],
    ]);
    expect(index.byId.get("6")).toEqual({ id: "6", parent: "5", droppable: false, text: "old.txt", data: { type: "file", path: "Chapters/Drafts/old.txt" } });
    expect(index.byId.get("2")?.droppable).toBe(true);
  });

  it("draws only what open folders hold, folders first and numbers in order", () => {
    const rows = (open: string[]) => visibleRows(index, new Set(open)).map(({ item, depth }) => `${depth}:${item.text}`);
    expect(rows([])).toEqual(["0:Art", "0:Chapters", "0:Outline.md"]);
    expect(rows(["Chapters"])).toEqual(["0:Art", "0:Chapters", "1:Drafts", "1:Chapter 2.md", "1:Chapter 10.md", "0:Outline.md"]);
    // An open folder inside a closed one stays hidden.
    expect(rows(["Chapters/Drafts"])).toEqual(["0:Art", "0:Chapters", "0:Outline.md"]);
    expect(rows(["Chapters", "Chapters/Drafts"])).toContain("2:old.txt");
  });
});

describe("paths and routes", () => {
  it.each<[string, string | null]>([
    ["a.md", null],
    ["Chapters/a.md", "Chapters"],
    ["A/B/c.md", "A/B"],
  ])("the parent of %s is %s", (path, parent) => {
    expect(parentPathOf(path)).toBe(parent);
  });

  it("turns the separators of a file's path into dashes in its route", () => {
    expect(fileRouteByPath("p1", "Act 1/Scene 1.fountain")).toBe("/project/p1/file/Act%201-Scene%201.fountain");
  });

  it.each<[unknown, boolean]>([
    [{ filePath: "a.md", fileName: "a.md" }, true],
    [{ filePath: "a.md" }, false],
    [null, false],
    ["a.md", false],
  ])("navigation state %j names a file: %s", (state, expected) => {
    expect(isOpenFileState(state)).toBe(expected);
  });
});
