// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import type { JsonNode } from "../../../src/features/editor/markdown/editor_json";
import { jsonToMarkdown } from "../../../src/features/editor/markdown/json_to_markdown";
import { blockAtMarkdownOffset, indexAtByteOffset, placeCaretAtMarkdownOffset } from "../../../src/features/editor/source_offsets";
import { headlessEditor } from "./headless_editor";

const text = (value: string): JsonNode => ({ type: "text", text: value });
const paragraph = (value: string): JsonNode => ({ type: "paragraph", content: value === "" ? [] : [text(value)] });
const heading = (level: number, value: string): JsonNode => ({ type: "heading", attrs: { level }, content: [text(value)] });
const bullets = (...items: string[]): JsonNode => ({ type: "bulletList", content: items.map((item) => ({ type: "listItem", content: [paragraph(item)] })) });

// Multi-byte text and multi-line blocks ahead of the later headings, and an empty paragraph
// that the written text trims away.
const STORY: JsonNode = {
  type: "doc",
  content: [
    paragraph(""),
    heading(1, "Café ☕ opening"),
    paragraph("Déjà vu — the first line."),
    paragraph("Hi"),
    bullets("one", "two"),
    { type: "blockquote", content: [paragraph("quoted")] },
    heading(2, "Scene"),
    paragraph("Second part."),
  ],
};

/** The byte offset at which `needle` starts in the document's written markdown. */
function writtenOffset(doc: JsonNode, needle: string): number {
  const markdown = jsonToMarkdown(doc);
  const at = markdown.indexOf(needle);
  if (at < 0) throw new Error(`${needle} not in ${markdown}`);
  return new TextEncoder().encode(markdown.slice(0, at)).length;
}

describe("indexAtByteOffset", () => {
  it.each<[string, number, number]>([
    ["plain", 0, 0],
    ["plain", 3, 3],
    ["café au lait", 5, 4],
    ["café au lait", 6, 5],
    ["日本語", 3, 1],
    ["a😀b", 5, 3],
    ["short", 99, 5],
  ])("%j at byte %i is index %i", (value, bytes, index) => {
    expect(indexAtByteOffset(value, bytes)).toBe(index);
  });
});

describe("blockAtMarkdownOffset", () => {
  it.each<[string, string, number]>([
    ["the first heading", "# Café", 1],
    ["a paragraph after multi-byte text", "Déjà", 2],
    ["inside a paragraph", "first line", 2],
    ["a short block that bytes, not characters, reach", "Hi", 3],
    ["the second list item", "- two", 4],
    ["a quote", "> quoted", 5],
    ["a heading after them", "## Scene", 6],
    ["the last paragraph", "part.", 7],
  ])("%s", (_, needle, block) => {
    expect(blockAtMarkdownOffset(STORY, writtenOffset(STORY, needle))).toBe(block);
  });

  it.each<[string, JsonNode, number, number]>([
    ["past the end: the last block", STORY, 1_000_000, 7],
    ["offset 0 skips the trimmed empty paragraph", STORY, 0, 1],
    ["no blocks", { type: "doc", content: [] }, 0, -1],
  ])("%s", (_, doc, offset, block) => {
    expect(blockAtMarkdownOffset(doc, offset)).toBe(block);
  });
});

describe("placeCaretAtMarkdownOffset", () => {
  let editor: Editor | null = null;
  afterEach(() => {
    editor?.destroy();
    editor = null;
  });

  it.each<[string, string, string]>([
    ["a heading", "## Scene", "Scene"],
    ["a list", "- one", "one"],
  ])("puts the caret at the start of %s", async (_, needle, blockText) => {
    editor = await headlessEditor(STORY);
    placeCaretAtMarkdownOffset(editor, writtenOffset(STORY, needle));
    const { $from, empty } = editor.state.selection;
    expect(empty).toBe(true);
    expect($from.parent.textContent).toBe(blockText);
    expect($from.parentOffset).toBe(0);
  });
});
