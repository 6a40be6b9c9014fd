// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { drawParagraphId } from "../../../src/features/editor/paragraph_ids";
import { headlessEditor, paragraphIds, PARAGRAPH_ID } from "./headless_editor";

const doc = (...ids: Array<string | null>) => ({
  type: "doc",
  content: ids.map((id, index) => ({ type: "paragraph", attrs: { id }, content: [{ type: "text", text: `para ${index}` }] })),
});

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("paragraph ids", () => {
  it("draws p_ and 8 characters of the URL-safe alphabet, every byte value mapping into it", () => {
    const all = new Uint8Array(256).map((_, i) => i);
    let offset = 0;
    const seen = new Set<string>();
    for (let round = 0; round < 32; round += 1) {
      const id = drawParagraphId((bytes) => {
        bytes.set(all.subarray(offset, offset + bytes.length));
        offset += bytes.length;
      });
      expect(id).toMatch(PARAGRAPH_ID);
      for (const c of id.slice(2)) seen.add(c);
    }
    expect(seen.size).toBe(64);
    expect(drawParagraphId()).toMatch(PARAGRAPH_ID);
  });

  it.each([
    { name: "missing ids", ids: [null, null], kept: [] as number[] },
    { name: "a duplicate: the first keeps it", ids: ["p_AAAAAAAA", "p_AAAAAAAA"], kept: [0] },
    { name: "empty id", ids: ["", "p_BBBBBBBB"], kept: [1] },
    { name: "distinct ids untouched", ids: ["p_AAAAAAAA", "p_BBBBBBBB"], kept: [0, 1] },
  ])("repairs on creation: $name", async ({ ids, kept }) => {
    let updates = 0;
    editor = await headlessEditor(doc(...ids), {}, () => (updates += 1));
    const after = paragraphIds(editor);
    expect(after.every((id) => id !== null && PARAGRAPH_ID.test(id))).toBe(true);
    expect(new Set(after).size).toBe(after.length);
    for (const index of kept) expect(after[index]).toBe(ids[index]);
    // The repair is no edit of the user's: nothing to undo and no save.
    expect(editor.can().undo()).toBe(false);
    expect(updates).toBe(0);
  });

  it("splitting keeps the id on the first half and gives the second a fresh one", async () => {
    editor = await headlessEditor(doc("p_AAAAAAAA"));
    editor.commands.setTextSelection(4);
    editor.commands.splitBlock();
    const [first, second] = paragraphIds(editor);
    expect(first).toBe("p_AAAAAAAA");
    expect(second).toMatch(PARAGRAPH_ID);
    expect(second).toHaveLength(10);
    expect(editor.state.doc.child(1).textContent).toBe("a 0");
  });

  it("undo takes back the split and its id fix in one step", async () => {
    editor = await headlessEditor(doc("p_AAAAAAAA"));
    editor.commands.setTextSelection(4);
    editor.commands.splitBlock();
    expect(paragraphIds(editor)).toHaveLength(2);
    editor.commands.undo();
    expect(paragraphIds(editor)).toEqual(["p_AAAAAAAA"]);
    expect(editor.state.doc.textContent).toBe("para 0");
    editor.commands.redo();
    expect(paragraphIds(editor)).toHaveLength(2);
  });

  it("pasted paragraphs that carry ids keep the first copy's and get new ones for the copies", async () => {
    editor = await headlessEditor(doc("p_AAAAAAAA", "p_BBBBBBBB"));
    editor.commands.insertContentAt(editor.state.doc.content.size, '<p data-paragraph-id="p_AAAAAAAA">copy</p><p data-paragraph-id="p_CCCCCCCC">new</p>');
    const ids = paragraphIds(editor);
    expect(ids.slice(0, 2)).toEqual(["p_AAAAAAAA", "p_BBBBBBBB"]);
    expect(ids[2]).toMatch(PARAGRAPH_ID);
    expect(ids[2]).not.toBe("p_AAAAAAAA");
    expect(ids[3]).toBe("p_CCCCCCCC");
  });

  it("merging two paragraphs keeps the first one's id", async () => {
    editor = await headlessEditor(doc("p_AAAAAAAA", "p_BBBBBBBB"));
    editor.commands.setTextSelection(editor.state.doc.child(0).nodeSize + 1);
    editor.commands.joinBackward();
    expect(paragraphIds(editor)).toEqual(["p_AAAAAAAA"]);
  });

  it("paragraphs inside lists, quotes and tables get ids as the top-level ones do, and keep the rest of the document", async () => {
    const text = (value: string) => [{ type: "text", text: value }];
    const paragraph = (value: string, id: string | null = null) => ({ type: "paragraph", attrs: { id }, content: text(value) });
    editor = await headlessEditor({
      type: "doc",
      content: [
        { type: "heading", attrs: { level: 2 }, content: text("Harbour") },
        { type: "bulletList", content: [{ type: "listItem", content: [paragraph("one")] }, { type: "listItem", content: [paragraph("two", "p_AAAAAAAA")] }] },
        { type: "blockquote", content: [paragraph("quoted", "p_AAAAAAAA")] },
        { type: "table", content: [{ type: "tableRow", content: [{ type: "tableCell", content: [paragraph("cell")] }] }] },
        paragraph("after"),
      ],
    });
    const ids = paragraphIds(editor);
    expect(ids[1]).toBe("p_AAAAAAAA");
    expect(ids.every((id) => id !== null && PARAGRAPH_ID.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(5);
    const texts: string[] = [];
    editor.state.doc.descendants((node) => void (node.isTextblock && texts.push(node.textContent)));
    expect(texts).toEqual(["Harbour", "one", "two", "quoted", "cell", "after"]);
  });

  it("typing and marks leave ids alone", async () => {
    editor = await headlessEditor(doc("p_AAAAAAAA"));
    editor.commands.insertContentAt(2, "x");
    editor.commands.setTextSelection({ from: 1, to: 4 });
    editor.commands.toggleBold();
    expect(paragraphIds(editor)).toEqual(["p_AAAAAAAA"]);
  });
});
