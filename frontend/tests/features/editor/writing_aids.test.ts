// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { handleChoice, handleQuery, matchHandles, type HandleItem } from "../../../src/features/editor/aids/handle_query";
import { cornerLabel, resizedImage, type Corner } from "../../../src/features/editor/aids/image_resize";
import { linkAction } from "../../../src/features/editor/aids/link_answer";
import { documentSlashCommands, filterSlashCommands, slashMenuMayOpen, slashQuery } from "../../../src/features/editor/aids/slash_commands";
import { formattingToolbarPosition, toolbarTop } from "../../../src/features/editor/aids/toolbar_placement";
import { diffTokens, wordDiff } from "../../../src/features/editor/aids/word_diff";
import { completedWord, typedPrefix } from "../../../src/features/editor/aids/word_prefix";
import { headlessEditor } from "./headless_editor";

const COMMANDS = documentSlashCommands(async () => {});

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("slash menu", () => {
  it.each<[string, string[]]>([
    ["", COMMANDS.map((c) => c.label)],
    ["tab", ["Table"]],
    ["  HEAD ", ["Heading 1", "Heading 2", "Heading 3"]],
    ["list", ["Bullet List", "Numbered List", "Task List"]],
    ["---", ["Divider"]],
    ["xyz", []],
  ])("query %j lists %j", (query, labels) => {
    expect(filterSlashCommands(COMMANDS, query).map((c) => c.label)).toEqual(labels);
  });

  it.each<[string, string, number, boolean]>([
    ["the start of the document", "<p>word</p>", 1, true],
    ["after a space", "<p>one two</p>", 5, true],
    ["the start of a later block", "<p>one</p><p>two</p>", 6, true],
    ["the middle of a word", "<p>word</p>", 3, false],
    ["the end of a word", "<p>word</p>", 5, false],
  ])("'/' at %s opens it: %s", async (_name, html, pos, opens) => {
    editor = await headlessEditor(html);
    editor.commands.setTextSelection(pos);
    expect(slashMenuMayOpen(editor.state)).toBe(opens);
  });

  it("the query is what follows the '/', and moving before it closes the menu", async () => {
    editor = await headlessEditor("<p>go /tab</p>");
    editor.commands.setTextSelection(9);
    expect(slashQuery(editor.state, 4)).toBe("tab");
    editor.commands.setTextSelection(3);
    expect(slashQuery(editor.state, 4)).toBeNull();
  });

  it("the table command inserts a 3 × 3 table with a header row", async () => {
    editor = await headlessEditor("<p></p>");
    await COMMANDS.find((c) => c.id === "table")?.command(editor, "p1");
    const table = editor.state.doc.child(0);
    expect(table.type.name).toBe("table");
    expect(table.childCount).toBe(3);
    expect(table.child(0).child(0).type.name).toBe("tableHeader");
    expect(table.child(1).childCount).toBe(3);
  });
});

describe("@handle popup", () => {
  const items: HandleItem[] = ["abc", "cabin", "zed", ...Array.from({ length: 12 }, (_, i) => `ab${i}`)].map((value) => ({ value, label: value, description: `${value}.md`, filePath: `${value}.md` }));

  it.each<[string, { query: string; offset: number } | null]>([
    ["see @ab", { query: "ab", offset: 4 }],
    ["@", { query: "", offset: 0 }],
    ["mail me@x and @Ab", { query: "Ab", offset: 14 }],
    ["@ab cd", null],
    ["no at here", null],
    ["@" + "x".repeat(49), { query: "x".repeat(49), offset: 0 }],
    ["@" + "x".repeat(50), null],
  ])("%j asks for %j", (text, expected) => {
    expect(handleQuery(text)).toEqual(expected);
  });

  it("matches ignoring case, at most ten", () => {
    expect(matchHandles(items, "AB").map((i) => i.value)).toEqual(["abc", "cabin", ...Array.from({ length: 8 }, (_, i) => `ab${i}`)]);
    expect(matchHandles(items, "")).toHaveLength(10);
    expect(matchHandles(items, "q")).toEqual([]);
  });

  it.each<[string, boolean, unknown]>([
    ["Abc", true, { kind: "navigate" }],
    ["ab", true, { kind: "insert", text: "@abc " }],
    ["abc", false, { kind: "insert", text: "@abc " }],
  ])("choosing abc after @%s (navigation %s)", (query, canNavigate, expected) => {
    expect(handleChoice(items[0]!, query, canNavigate)).toEqual(expected);
  });
});

describe("prefix autocomplete", () => {
  it.each<[string, number, string | null]>([
    ["The Wal", 3, "Wal"],
    ["wa", 3, null],
    ["wa", 2, "wa"],
    ["a", 1, null],
    ["email @wal", 3, null],
    ["@", 3, null],
    ["word ", 3, null],
    ["x2wal", 3, "wal"],
  ])("%j with at least %d letters gives %j", (text, min, expected) => {
    expect(typedPrefix(text, min)).toBe(expected);
  });

  it.each<[string, string, string]>([
    ["Wal", "walrus", "Walrus "],
    ["wal", "walrus", "walrus "],
  ])("%j completed with %j", (typed, word, expected) => {
    expect(completedWord(typed, word)).toBe(expected);
  });
});

describe("image resize", () => {
  const start = { width: 400, height: 200, contentWidth: 600 };
  it.each<[Corner, number, { width: number; height: number }]>([
    ["se", 100, { width: 500, height: 250 }],
    ["ne", -50, { width: 350, height: 175 }],
    ["sw", 100, { width: 300, height: 150 }],
    ["nw", -100, { width: 500, height: 250 }],
    ["se", -350, { width: 100, height: 50 }],
    ["se", 900, { width: 600, height: 300 }],
  ])("dragging %s by %d", (corner, dx, expected) => {
    expect(resizedImage({ ...start, corner }, dx)).toEqual(expected);
  });

  it("an unknown page width stops at 2000 pixels", () => {
    expect(resizedImage({ width: 400, height: 400, contentWidth: null, corner: "se" }, 5000)).toEqual({ width: 2000, height: 2000 });
  });

  it("names its corners", () => {
    expect(cornerLabel("nw")).toBe("Resize from NW corner");
  });
});

describe("link answer", () => {
  it.each<[string | null, unknown]>([
    [null, { kind: "keep" }],
    ["", { kind: "remove" }],
    ["  ", { kind: "remove" }],
    ["example.org/page", { kind: "set", href: "https://example.org/page" }],
    ["http://example.org", { kind: "set", href: "http://example.org" }],
    ["https://example.org", { kind: "set", href: "https://example.org" }],
  ])("%j", (answer, expected) => {
    expect(linkAction(answer)).toEqual(expected);
  });
});

describe("formatting toolbar placement", () => {
  const container = { left: 100, top: 50, width: 800, scrollTop: 300 };
  it.each<[string, { startLeft: number; endLeft: number; startTop: number }, { x: number; y: number }]>([
    ["centred over the selection", { startLeft: 400, endLeft: 600, startTop: 200 }, { x: 400, y: 400 }],
    ["kept off the left edge", { startLeft: 110, endLeft: 130, startTop: 200 }, { x: 208, y: 400 }],
    ["kept off the right edge", { startLeft: 850, endLeft: 890, startTop: 200 }, { x: 592, y: 400 }],
  ])("%s", (_name, selection, expected) => {
    expect(formattingToolbarPosition(selection, container)).toEqual(expected);
  });

  // Above the line while it fits under the visible top (300); a taller one hangs below the line.
  it.each<[string, number, { top: number; below: boolean }]>([
    ["a toolbar that fits above", 40, { top: 400, below: false }],
    ["one that just fits", 100, { top: 400, below: false }],
    ["one grown by a suggestion", 160, { top: 438, below: true }],
  ])("%s", (_name, height, expected) => {
    expect(toolbarTop(400, height, 430, 300)).toEqual(expected);
  });
});

describe("word diff", () => {
  it("tokens are words with their trailing spaces and single other characters", () => {
    expect(diffTokens("Hello,  wörld_1 !")).toEqual(["Hello", ",  ", "wörld_1 ", "!"]);
  });

  it.each<[string, string, Array<[string, string]>]>([
    ["the same text", "a b c", [["same", "a b c"]]],
    [
      "one word changed",
      "The quick fox",
      [
        ["same", "The "],
        ["removed", "quick "],
        ["added", "slow "],
        ["same", "fox"],
      ],
    ],
    ["a word added at the end", "a b", [["same", "a b "], ["added", "c"]]],
  ])("%s", (_name, before, expected) => {
    const after: Record<string, string> = { "the same text": "a b c", "one word changed": "The slow fox", "a word added at the end": "a b c" };
    const parts = wordDiff(before, after[_name] ?? "");
    expect(parts.map((p) => [p.kind, p.text])).toEqual(expected);
  });

  it("rebuilds the suggestion exactly and the original up to white space", () => {
    const before = "She walked slowly to the old mill, then stopped.";
    const after = "She ran quickly to the mill and stopped there.";
    const parts = wordDiff(before, after);
    const squeeze = (text: string) => text.replace(/\s+/g, "");
    expect(squeeze(parts.filter((p) => p.kind !== "added").map((p) => p.text).join(""))).toBe(squeeze(before));
    expect(parts.filter((p) => p.kind !== "removed").map((p) => p.text).join("")).toBe(after);
    expect(parts.filter((p) => p.kind === "removed").map((p) => p.text.trim())).toEqual(["walked slowly", "old", ", then"]);
  });
});
