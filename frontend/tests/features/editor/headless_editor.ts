// A document editor without a page around it, for tests that run in a DOM environment.
import { Editor, type Content } from "@tiptap/core";
import { documentExtensions, type DocumentSchemaOptions } from "../../../src/features/editor/document_schema";

/** Random bytes from a counter: ids differ from call to call and repeat across runs. */
export function countingFill(): (bytes: Uint8Array) => void {
  let next = 0;
  return (bytes) => {
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = (next + i * 7) & 255;
    next += 1;
  };
}

/** Resolves once the editor has run its creation hooks (they run a tick after construction). */
export function headlessEditor(content: Content, options: DocumentSchemaOptions = {}, onUpdate?: () => void): Promise<Editor> {
  return new Promise((resolve) => {
    const editor: Editor = new Editor({
      element: document.createElement("div"),
      extensions: documentExtensions(options),
      content,
      onCreate: () => resolve(editor),
      ...(onUpdate === undefined ? {} : { onUpdate }),
    });
  });
}

export function paragraphIds(editor: Editor): Array<string | null> {
  const ids: Array<string | null> = [];
  editor.state.doc.descendants((node) => {
    if (node.type.name === "paragraph") ids.push((node.attrs.id as string | null) ?? null);
    return true;
  });
  return ids;
}

export const PARAGRAPH_ID = /^p_[A-Za-z0-9_-]{8}$/;
