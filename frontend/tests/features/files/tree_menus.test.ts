import { describe, expect, it } from "vitest";
import { deleteQuestion, itemMenuItems } from "../../../src/features/files/tree_menus";

describe("a tree item's context menu", () => {
  const actions = { newFile: () => {}, rename: () => {}, remove: () => {} };
  it.each([
    ["a folder", { droppable: true, text: "Chapters" }, ["New File…", "Rename…", "—", "Delete"]],
    ["a folder named like an image", { droppable: true, text: "stills.png" }, ["New File…", "Rename…", "—", "Delete"]],
    ["a text file", { droppable: false, text: "one.md" }, ["Rename…", "—", "Delete"]],
    ["an image file", { droppable: false, text: "cover.png" }, ["—", "Delete"]],
  ])("offers %s what it can do", (_name, item, labels) => {
    expect(itemMenuItems(item, actions).map((entry) => (entry.separator === true ? "—" : entry.label))).toEqual(labels);
  });

  it("asks before a delete, naming what goes with a folder", () => {
    expect(deleteQuestion({ droppable: true, text: "Chapters" })).toBe('Are you sure you want to delete the folder "Chapters" and all its contents?');
    expect(deleteQuestion({ droppable: false, text: "one.md" })).toBe('Are you sure you want to delete "one.md"?');
  });
});
