// @vitest-environment happy-dom
import type { Editor } from "@tiptap/core";
import { describe, expect, it } from "vitest";
import { insertParagraphAfter, splitParagraph } from "../../../src/features/document_views/paragraph_edits";
import { countingFill, headlessEditor, PARAGRAPH_ID } from "../editor/headless_editor";

const START = { type: "doc", content: [{ type: "paragraph", attrs: { id: "p_first000" }, content: [{ type: "text", text: "One. Two. Three." }] }, { type: "paragraph", attrs: { id: "p_second00" }, content: [{ type: "text", text: "Last." }] }] };

function paragraphs(editor: Editor): Array<{ id: unknown; text: string }> {
  const found: Array<{ id: unknown; text: string }> = [];
  editor.state.doc.forEach((node) => found.push({ id: node.attrs.id, text: node.textContent }));
  return found;
}

describe("the audio pane's document edits", () => {
  it("splits a paragraph into trimmed parts, the first keeping its id and the others getting new ones", async () => {
    const editor = await headlessEditor(START, { fill: countingFill() });
    splitParagraph(editor, "p_first000", [" One.", "Two. ", ""]);
    const result = paragraphs(editor);
    expect(result.map((p) => p.text)).toEqual(["One.", "Two.", "", "Last."]);
    expect(result[0]?.id).toBe("p_first000");
    expect(result[3]?.id).toBe("p_second00");
    expect(String(result[1]?.id)).toMatch(PARAGRAPH_ID);
    expect(String(result[2]?.id)).toMatch(PARAGRAPH_ID);
    expect(new Set(result.map((p) => p.id)).size).toBe(4);
  });

  it("inserts a paragraph with a new id after the given one", async () => {
    const editor = await headlessEditor(START, { fill: countingFill() });
    insertParagraphAfter(editor, "p_first000", "Between.");
    const result = paragraphs(editor);
    expect(result.map((p) => p.text)).toEqual(["One. Two. Three.", "Between.", "Last."]);
    expect(String(result[1]?.id)).toMatch(PARAGRAPH_ID);
  });

  it.each([
    ["a split of an unknown paragraph", (e: Editor) => splitParagraph(e, "p_missing0", ["A.", "B."])],
    ["a split into one part", (e: Editor) => splitParagraph(e, "p_first000", ["One. Two. Three."])],
    ["an insert after an unknown paragraph", (e: Editor) => insertParagraphAfter(e, "p_missing0", "New.")],
  ])("leaves the document alone for %s", async (_case, edit) => {
    const editor = await headlessEditor(START, { fill: countingFill() });
    const before = editor.getJSON();
    edit(editor);
    expect(editor.getJSON()).toEqual(before);
  });
});
