// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { formatSelectionAsMarkdown } from "../../../src/features/editor/markdown/format_selection";
import { headlessEditor } from "./headless_editor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("formatSelectionAsMarkdown", () => {
  it.each<[string, string, string | null]>([
    ["an inline format gives the inner HTML", "<p>make **this** bold</p>", "make <strong>this</strong> bold"],
    ["plain words give nothing", "<p>nothing to do</p>", null],
    ["a heading line gives the block", "<p>## Title</p>", "<h2>Title</h2>"],
    ["several blocks give the whole result", "<p>- a</p><p>- b</p>", "<ul><li><p>a</p></li><li><p>b</p></li></ul>"],
    ["a hard break counts as a line feed", "<p>one<br>two</p>", "<p>one</p><p>two</p>"],
    ["a selection inside a list gives nothing", "<ul><li><p>**x**</p></li></ul>", null],
    ["blank text gives nothing", "<p>   </p>", null],
  ])("%s", async (_name, html, expected) => {
    editor = await headlessEditor(html);
    const end = editor.state.doc.content.size - 1;
    expect(formatSelectionAsMarkdown(editor.state, 1, end)).toBe(expected);
  });

  it("an empty selection gives nothing", async () => {
    editor = await headlessEditor("<p>**x**</p>");
    expect(formatSelectionAsMarkdown(editor.state, 2, 2)).toBeNull();
  });
});
