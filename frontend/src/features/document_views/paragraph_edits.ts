// The two edits the audio pane asks of the document: a new paragraph after another, and a
// paragraph split into several. New paragraphs get their ids from the paragraph-id extension.
import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";

function findParagraph(editor: Editor, paragraphId: string): { node: PmNode; pos: number } | null {
  let found: { node: PmNode; pos: number } | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (node.type.name === "paragraph" && node.attrs.id === paragraphId) found = { node, pos };
    return found === null;
  });
  return found;
}

function paragraph(editor: Editor, text: string, attrs: PmNode["attrs"] | null = null): PmNode {
  const { schema } = editor.state;
  const type = schema.nodes.paragraph;
  if (type === undefined) throw new Error("the document schema has no paragraph");
  return type.create(attrs, text === "" ? null : schema.text(text));
}

/** Nothing happens when no paragraph has that id. */
export function insertParagraphAfter(editor: Editor, paragraphId: string, text: string): void {
  const target = findParagraph(editor, paragraphId);
  if (target === null) return;
  editor.view.dispatch(editor.state.tr.insert(target.pos + target.node.nodeSize, paragraph(editor, text)));
}

/** The first part keeps the paragraph's id; fewer than two parts change nothing. */
export function splitParagraph(editor: Editor, paragraphId: string, parts: readonly string[]): void {
  const target = findParagraph(editor, paragraphId);
  if (target === null || parts.length < 2) return;
  const nodes = parts.map((part, index) => paragraph(editor, part.trim(), index === 0 ? target.node.attrs : null));
  editor.view.dispatch(editor.state.tr.replaceWith(target.pos, target.pos + target.node.nodeSize, nodes));
}
