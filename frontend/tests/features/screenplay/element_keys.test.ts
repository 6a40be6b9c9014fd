import { describe, expect, it } from "vitest";
import type { EditorState } from "@tiptap/pm/state";
import type { JSONContent } from "@tiptap/core";
import { enterCommand, tabCommand } from "../../../src/features/screenplay/element_keys";
import { block, blocksOf, caretOf, stateOf } from "./screenplay_schema";

function press(state: EditorState, command: typeof enterCommand): EditorState {
  let next = state;
  expect(command(state, (tr) => (next = state.apply(tr)))).toBe(true);
  return next;
}

describe("Enter in each block kind", () => {
  // The block with the caret at its end, and the kind of the block the caret lands in.
  const cases: Array<[string, JSONContent, string[]]> = [
    ["a scene heading opens an action", block("sceneHeading", "INT. HOUSE - DAY"), ["sceneHeading:INT. HOUSE - DAY", "action:"]],
    ["an action at its end opens an action", block("action", "She waits."), ["action:She waits.", "action:"]],
    ["an empty action becomes a character", block("action"), ["characterName:"]],
    ["a character opens dialogue", block("characterName", "ANNA"), ["characterName:ANNA", "dialogue:"]],
    ["a parenthetical opens dialogue", block("parenthetical", "(quietly)"), ["parenthetical:(quietly)", "dialogue:"]],
    ["dialogue opens an action", block("dialogue", "Hello."), ["dialogue:Hello.", "action:"]],
    ["a transition opens a scene heading", block("transition", "CUT TO:"), ["transition:CUT TO:", "sceneHeading:"]],
    ["a section opens a scene heading", block("section", "ACT ONE", { level: 1 }), ["section:ACT ONE", "sceneHeading:"]],
    ["a synopsis opens an action", block("synopsis", "She leaves."), ["synopsis:She leaves.", "action:"]],
    ["a title opens the credit", block("titlePage", "My Film", { field: "title" }), ["titlePage:My Film", "titlePage:"]],
    ["an empty contact ends the title page", block("titlePage", "", { field: "contact" }), ["titlePage:", "section:"]],
  ];
  it.each(cases)("%s", (_name, start, expected) => {
    const after = press(stateOf([start]), enterCommand);
    expect(blocksOf(after)).toEqual(expected);
    expect(caretOf(after)).toEqual([expected.length - 1, 0]);
  });

  it("walks the title page's fields in order, an unknown field going on to the contact", () => {
    const fields = ["title", "credit", "author", "source", "draftDate", "revision"];
    const next = fields.map((field) => press(stateOf([block("titlePage", "x", { field })]), enterCommand).doc.child(1).attrs.field);
    expect(next).toEqual(["credit", "author", "source", "draftDate", "contact", "contact"]);
  });

  it("cuts an action at the caret into two plain actions, the caret at the start of the second", () => {
    const bold = { type: "action", content: [{ type: "text", text: "She waits. He ", marks: [{ type: "bold" }] }, { type: "text", text: "runs." }] };
    const after = press(stateOf([bold], 0, 10), enterCommand);
    expect(blocksOf(after)).toEqual(["action:She waits.", "action: He runs."]);
    expect(after.doc.child(0).firstChild?.marks).toEqual([]);
    expect(caretOf(after)).toEqual([1, 0]);
  });

  it("inside the contact adds a line, and an empty last line ends the title page", () => {
    const contact = stateOf([block("titlePage", "ana@example.com", { field: "contact" })]);
    const twoLines = press(contact, enterCommand);
    expect(blocksOf(twoLines)).toEqual(["titlePage:ana@example.com|"]);
    const ended = press(twoLines, enterCommand);
    expect(blocksOf(ended)).toEqual(["titlePage:ana@example.com", "section:"]);
    expect(ended.doc.child(1).attrs.level).toBe(1);
  });

  it("inserts the new block right after the current one, before what follows", () => {
    const after = press(stateOf([block("characterName", "ANNA"), block("action", "Later.")], 0), enterCommand);
    expect(blocksOf(after)).toEqual(["characterName:ANNA", "dialogue:", "action:Later."]);
  });
});

describe("Tab and Shift-Tab", () => {
  const cycle = ["action", "characterName", "dialogue", "parenthetical", "transition", "sceneHeading"];
  it.each(cycle.map((kind, index) => [kind, cycle[(index + 1) % cycle.length]!, cycle[(index + cycle.length - 1) % cycle.length]!]))(
    "an empty %s becomes %s with Tab and %s with Shift-Tab",
    (kind, forward, backward) => {
      expect(blocksOf(press(stateOf([block(kind)]), tabCommand(1)))).toEqual([`${forward}:`]);
      expect(blocksOf(press(stateOf([block(kind)]), tabCommand(-1)))).toEqual([`${backward}:`]);
    },
  );

  it.each([
    ["a dialogue with text", block("dialogue", "Hi.")],
    ["an empty section, outside the cycle", block("section", "", { level: 1 })],
    ["an empty title-page field", block("titlePage", "", { field: "author" })],
  ])("in %s is swallowed and changes nothing", (_name, start) => {
    const state = stateOf([start]);
    expect(press(state, tabCommand(1)).doc.eq(state.doc)).toBe(true);
  });
});
