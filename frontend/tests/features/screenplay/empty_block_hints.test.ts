// @vitest-environment happy-dom
// Empty screenplay blocks show the hint of their kind, and a key typed into a long script
// costs about what it costs in a short one.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Editor, type JSONContent } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { screenplayExtensions } from "../../../src/features/screenplay/screenplay_extensions";
import { block } from "./screenplay_schema";
import { startStopwatch } from "../../support/stopwatch";

const editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  vi.unstubAllGlobals();
});

function scriptEditor(content: JSONContent[]): Promise<Editor> {
  return new Promise((resolve) => {
    const editor: Editor = new Editor({ element: document.createElement("div"), extensions: screenplayExtensions(), content: { type: "doc", content }, onCreate: () => resolve(editor) });
    editors.push(editor);
  });
}

/** Each top-level block's hint as the page shows it, or null where it shows none. */
function hints(editor: Editor): Array<string | null> {
  return Array.from(editor.view.dom.children, (element) => (element.classList.contains("is-empty") ? element.getAttribute("data-placeholder") : null));
}

/** The position inside top-level block `index`, at its end. */
function endOf(editor: Editor, index: number): number {
  let pos = 0;
  for (let at = 0; at < index; at += 1) pos += editor.state.doc.child(at).nodeSize;
  return pos + editor.state.doc.child(index).nodeSize - 1;
}

describe("hints of empty blocks", () => {
  it.each<[string, JSONContent, string | null]>([
    ["an empty scene heading", block("sceneHeading"), "INT./EXT. LOCATION - TIME OF DAY"],
    ["an empty action", block("action"), "Describe what we see..."],
    ["an empty character name", block("characterName"), "CHARACTER NAME"],
    ["an empty dialogue", block("dialogue"), "Dialogue..."],
    ["an empty parenthetical", block("parenthetical"), "(direction)"],
    ["an empty transition", block("transition"), "CUT TO:"],
    ["an empty section", block("section", "", { level: 2 }), "Act / Section"],
    ["an empty synopsis", block("synopsis"), "Synopsis..."],
    ["an empty title page field", block("titlePage", "", { field: "author" }), "Author"],
    ["an action with words", block("action", "Mara waits."), null],
    ["an action holding only a line break", { type: "action", content: [{ type: "hardBreak" }] }, null],
  ])("%s", async (_name, shown, hint) => {
    const editor = await scriptEditor([block("sceneHeading", "INT. HOUSE - DAY"), shown]);
    expect(hints(editor)).toEqual([null, hint]);
  });

  it("goes when the block is typed into and comes back when it is emptied", async () => {
    const editor = await scriptEditor([block("sceneHeading", "INT. HOUSE - DAY"), block("action"), block("dialogue")]);
    editor.view.dispatch(editor.state.tr.insertText("M", endOf(editor, 1)));
    expect(hints(editor)).toEqual([null, null, "Dialogue..."]);
    editor.view.dispatch(editor.state.tr.delete(endOf(editor, 1) - 1, endOf(editor, 1)));
    expect(hints(editor)).toEqual([null, "Describe what we see...", "Dialogue..."]);
  });

  it("follows the block's kind and field when they change", async () => {
    const editor = await scriptEditor([block("action"), block("titlePage", "", { field: "title" })]);
    editor.view.dispatch(editor.state.tr.setNodeMarkup(0, editor.state.schema.nodes.characterName).setNodeMarkup(2, undefined, { field: "contact" }));
    expect(hints(editor)).toEqual(["CHARACTER NAME", "Contact info — Enter for new line, empty line to continue"]);
  });
});

// The test page's own watching of the page's changes costs more than the editor's work
// and grows faster than the page; the view works without it.
class UnwatchedPage {
  observe(): void {}
  disconnect(): void {}
  takeRecords(): MutationRecord[] {
    return [];
  }
}

function scriptOf(blocks: number): JSONContent[] {
  return Array.from({ length: blocks / 2 }, (_, index) => [block("sceneHeading", `INT. HOUSE ${index} - DAY`, { sceneNumber: String(index + 1) }), block("action")]).flat();
}

/** The fastest of five keys typed at the end of the first heading, through the view. */
async function keyCost(blocks: number): Promise<number> {
  const editor = await scriptEditor(scriptOf(blocks));
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, endOf(editor, 0))));
  let best = Infinity;
  for (let key = 0; key < 5; key += 1) {
    const elapsed = startStopwatch();
    editor.view.dispatch(editor.state.tr.insertText("x"));
    best = Math.min(best, elapsed());
  }
  expect(editor.state.doc.firstChild!.textContent).toBe("INT. HOUSE 0 - DAYxxxxx");
  return best;
}

// A script half of whose blocks are empty (each showing its hint) is typed into at 2,000
// and at 20,000 blocks: work per block that stays flat keeps the ratio near ten (up to
// twenty on a machine busy beside the suite, the short key being a fraction of a
// millisecond), while each block looking through every hint drives it past sixty.
describe("typing in a long script", () => {
  beforeEach(() => {
    vi.stubGlobal("MutationObserver", UnwatchedPage);
  });

  it("costs a key in proportion to the script at most", async () => {
    // The first script typed into also pays for compiling the editor's code.
    await keyCost(2_000);
    const short = await keyCost(2_000);
    const long = await keyCost(20_000);
    expect(long / Math.max(short, 0.2)).toBeLessThan(35);
  }, 120_000);
});
