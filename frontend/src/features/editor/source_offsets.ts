// Opening a file at the place the knowledge base names: a byte offset into the UTF-8 text
// it indexed, which for a document is the markdown written beside its JSON.
import type { Editor } from "@tiptap/core";
import { Selection } from "@tiptap/pm/state";
import type { JsonNode } from "./markdown/editor_json";
import { blockMarkdown } from "./markdown/json_to_markdown";

/** A place to show once the file is on screen; a new id asks again for the same place. */
export interface CaretRequest {
  byteOffset: number;
  id: string;
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  return codePoint < 0x10000 ? 3 : 4;
}

function byteLength(text: string): number {
  let bytes = 0;
  for (const character of text) bytes += utf8Length(character.codePointAt(0) ?? 0);
  return bytes;
}

/** The string index of the character at a UTF-8 byte offset; past the end gives the length. */
export function indexAtByteOffset(text: string, byteOffset: number): number {
  let bytes = 0;
  let index = 0;
  for (const character of text) {
    if (bytes >= byteOffset) break;
    bytes += utf8Length(character.codePointAt(0) ?? 0);
    index += character.length;
  }
  return index;
}

/**
 * The top-level block whose markdown holds the byte offset; an offset past the end gives
 * the last block, a document without blocks gives -1.
 */
export function blockAtMarkdownOffset(doc: JsonNode, byteOffset: number): number {
  const blocks = doc.content ?? [];
  let start = 0;
  let leading = true;
  for (const [index, block] of blocks.entries()) {
    let text = blockMarkdown(block);
    // The written text is trimmed, so what precedes the first character counts nothing.
    if (leading) text = text.trimStart();
    if (text !== "") leading = false;
    start += byteLength(text);
    if (byteOffset < start) return index;
  }
  return blocks.length - 1;
}

/** Puts the caret at the start of the block the offset falls in and scrolls it into view. */
export function placeCaretAtMarkdownOffset(editor: Editor, byteOffset: number): void {
  const { doc } = editor.state;
  const block = blockAtMarkdownOffset(doc.toJSON() as JsonNode, byteOffset);
  if (block < 0) return;
  let position = 0;
  for (let index = 0; index < block; index += 1) position += doc.child(index).nodeSize;
  editor
    .chain()
    .focus(undefined, { scrollIntoView: false })
    .command(({ tr }) => {
      tr.setSelection(Selection.near(tr.doc.resolve(position))).scrollIntoView();
      return true;
    })
    .run();
}
