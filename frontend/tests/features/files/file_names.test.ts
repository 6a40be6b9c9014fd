import { describe, expect, it } from "vitest";
import { checkNodeName, withFormatExtension, type FileFormat, type NameCheck } from "../../../src/features/files/file_names";

const INVALID_NAME = "Invalid file name. Please avoid special characters.";

describe("checkNodeName", () => {
  it.each<[string, string | null, NameCheck]>([
    // A separator is a special character like the others, whichever side would stop it.
    ["a/b", null, { kind: "refused", sentence: INVALID_NAME }],
    ["a\\b", "Notes", { kind: "refused", sentence: INVALID_NAME }],
    // Refused by the native side only, so refused here with its own sentence.
    ["..", "Notes", { kind: "refused", sentence: "Invalid name '..'" }],
    [" . ", null, { kind: "refused", sentence: "Invalid name '.'" }],
    [".studio", null, { kind: "refused", sentence: "Invalid path '.studio': '.studio' is reserved" }],
    // Only the project's own folder is reserved; one inside a folder is an ordinary name.
    [".studio", "Notes", { kind: "ok", name: ".studio" }],
    // Names other systems cannot hold.
    ["what?", null, { kind: "refused", sentence: INVALID_NAME }],
    ["a<b>", null, { kind: "refused", sentence: INVALID_NAME }],
    ['say "hi"', null, { kind: "refused", sentence: INVALID_NAME }],
    ["a|b", null, { kind: "refused", sentence: INVALID_NAME }],
    ["c:d", null, { kind: "refused", sentence: INVALID_NAME }],
    ["star*", null, { kind: "refused", sentence: INVALID_NAME }],
    ["aux", null, { kind: "refused", sentence: INVALID_NAME }],
    ["COM1", null, { kind: "refused", sentence: INVALID_NAME }],
    ["Lpt9", "Notes", { kind: "refused", sentence: INVALID_NAME }],
    ["nul", null, { kind: "refused", sentence: INVALID_NAME }],
    // Empty after trimming: each form decides what that means.
    ["", null, { kind: "empty" }],
    ["   ", null, { kind: "empty" }],
    // Accepted, trimmed.
    ["auxiliary", null, { kind: "ok", name: "auxiliary" }],
    ["  Chapter 1.md ", "Chapters", { kind: "ok", name: "Chapter 1.md" }],
    ["com10", null, { kind: "ok", name: "com10" }],
    ["..hidden", null, { kind: "ok", name: "..hidden" }],
    ["notes.v2", null, { kind: "ok", name: "notes.v2" }],
  ])("%j in %j", (typed, parent, expected) => {
    expect(checkNodeName(typed, parent)).toEqual(expected);
  });
});

describe("withFormatExtension", () => {
  it.each<[string, FileFormat, string]>([
    ["scene", "fountain", "scene.fountain"],
    ["scene", "markdown", "scene.md"],
    ["todo", "plain", "todo.txt"],
    ["notes.v2", "fountain", "notes.v2"],
    ["draft.md", "plain", "draft.md"],
  ])("%s as %s gives %s", (name, format, expected) => {
    expect(withFormatExtension(name, format)).toBe(expected);
  });
});
