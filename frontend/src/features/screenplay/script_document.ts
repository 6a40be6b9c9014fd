// Which document a screenplay opens with: its editor form while that still describes the
// script's text, else the text itself read as Fountain.
import type { JSONContent } from "@tiptap/core";
import type { Node as PmNode, Schema } from "@tiptap/pm/model";
import { docToFountain } from "./doc_to_fountain";
import { fountainToDoc } from "./fountain_to_doc";
import { isBlank } from "./fountain_text";

export const EMPTY_SCREENPLAY: JSONContent = { type: "doc", content: [{ type: "section", attrs: { level: 1 } }] };

function fromJson(schema: Schema, jsonContent: string): PmNode {
  const node = schema.nodeFromJSON(JSON.parse(jsonContent));
  node.check();
  return node;
}

/** `unsavedEdits`: the editor form holds edits a closed view left unsaved, which the text on disk lacks. */
export function openingDocument(schema: Schema, jsonContent: string | null, fountain: string, unsavedEdits = false): PmNode {
  if (jsonContent !== null && !isBlank(jsonContent)) {
    try {
      const node = fromJson(schema, jsonContent);
      // A script changed by another program since the last save opens from its text.
      if (unsavedEdits || docToFountain(node.toJSON() as JSONContent) === fountain) return node;
    } catch (error) {
      console.error("[ScriptTiptapEditor] Failed to parse JSON content, using raw text", error);
    }
  }
  return schema.nodeFromJSON(isBlank(fountain) ? EMPTY_SCREENPLAY : fountainToDoc(fountain));
}
