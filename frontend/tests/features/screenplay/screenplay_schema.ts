// The screenplay schema and editor states built from JSON, for tests of the editor's
// commands without a page.
import { getSchema, type JSONContent } from "@tiptap/core";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import { screenplayExtensions } from "../../../src/features/screenplay/screenplay_extensions";
import { sceneNumberPlugin } from "../../../src/features/screenplay/scene_numbers";

export const schema = getSchema(screenplayExtensions());

export function block(type: string, text = "", attrs?: Record<string, unknown>): JSONContent {
  return { type, ...(attrs ? { attrs } : {}), content: text === "" ? [] : [{ type: "text", text }] };
}

/** A state of the given blocks with the caret in block `at`, `offset` characters in (its end by default). */
export function stateOf(blocks: JSONContent[], at = blocks.length - 1, offset?: number): EditorState {
  const doc = schema.nodeFromJSON({ type: "doc", content: blocks });
  let pos = 0;
  for (let index = 0; index < at; index += 1) pos += doc.child(index).nodeSize;
  const target = doc.child(at);
  const caret = pos + 1 + (offset ?? target.content.size);
  return EditorState.create({ doc, selection: TextSelection.create(doc, caret), plugins: [sceneNumberPlugin()] });
}

/** Each top-level block as "type:text" with hard breaks as "|". */
export function blocksOf(state: EditorState): string[] {
  const out: string[] = [];
  state.doc.forEach((node) => out.push(`${node.type.name}:${node.textBetween(0, node.content.size, "|", "|")}`));
  return out;
}

/** The index of the block holding the caret and the caret's offset in it. */
export function caretOf(state: EditorState): [number, number] {
  const { $from } = state.selection;
  return [$from.index(0), $from.parentOffset];
}
