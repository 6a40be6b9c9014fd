import { describe, expect, it } from "vitest";
import { undo, undoDepth, history } from "@tiptap/pm/history";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import { sceneNumberPlugin } from "../../../src/features/screenplay/scene_numbers";
import { block, schema } from "./screenplay_schema";

function numbers(state: EditorState): Array<string | null> {
  const out: Array<string | null> = [];
  state.doc.forEach((node) => node.type.name === "sceneHeading" && out.push(node.attrs.sceneNumber as string | null));
  return out;
}

function withHistory(...content: ReturnType<typeof block>[]): EditorState {
  const doc = schema.nodeFromJSON({ type: "doc", content });
  return EditorState.create({ doc, selection: TextSelection.atEnd(doc), plugins: [history(), sceneNumberPlugin()] });
}

describe("scene numbers", () => {
  it("numbers headings in document order after a change, replacing numbers read from a file", () => {
    const state = withHistory(block("sceneHeading", "INT. A", { sceneNumber: "12" }), block("action", "x"), block("sceneHeading", "EXT. B", { sceneNumber: null }));
    expect(numbers(state.apply(state.tr.insertText("y", 4)))).toEqual(["1", "2"]);
  });

  it("renumbers the headings after one inserted in front, outside the undo history", () => {
    let state = withHistory(block("sceneHeading", "INT. A", { sceneNumber: "1" }), block("sceneHeading", "EXT. B", { sceneNumber: "2" }));
    state = state.apply(state.tr.insert(0, schema.nodes.sceneHeading!.create(null, schema.text("EST. C"))));
    expect(numbers(state)).toEqual(["1", "2", "3"]);
    expect(undoDepth(state)).toBe(1);
    undo(state, (tr) => (state = state.apply(tr)));
    expect(numbers(state)).toEqual(["1", "2"]);
  });

  it("leaves a document alone when nothing changed it", () => {
    const state = withHistory(block("sceneHeading", "INT. A", { sceneNumber: "5" }));
    expect(numbers(state.apply(state.tr.setSelection(TextSelection.atStart(state.doc))))).toEqual(["5"]);
  });
});
