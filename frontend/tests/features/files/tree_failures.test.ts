import { describe, expect, it } from "vitest";
import { treeFailure } from "../../../src/features/files/tree_failures";

describe("treeFailure", () => {
  it.each<[string, string, string]>([
    ["Failed to create file", "Failed to create file: File exists (os error 17)", "Failed to create file: File exists"],
    ["Failed to create folder", "Failed to create folder: Permission denied (os error 13)", "Failed to create folder: Permission denied"],
    ["Failed to rename", "Failed to rename node: Directory not empty (os error 39)", "Failed to rename: Directory not empty"],
    ["Failed to delete", "Failed to delete file: No such file or directory (os error 2)", "Failed to delete: No such file or directory"],
    // A native text with a lead-in of its own keeps it: it says more than the message's.
    ["Failed to create file", "Failed to create parent directory: Not a directory (os error 20)", "Failed to create file: Failed to create parent directory: Not a directory"],
    ["Failed to rename", "Invalid name 'a/b'", "Failed to rename: Invalid name 'a/b'"],
  ])("%s with %j", (lead, error, shown) => {
    expect(treeFailure(lead, error)).toBe(shown);
  });
});
