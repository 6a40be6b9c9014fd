// The repairs that follow a change (paragraph ids, scene numbers) touch every block of a
// long document at once when it was written by another program: their cost must grow
// with the document, not with its square. Each repair is timed on a document and on one
// twenty times as long; a cost per block that stays flat keeps the ratio near twenty, where
// a cost per block that grows with the document takes it to hundreds.
import { describe, expect, it } from "vitest";
import { getSchema } from "@tiptap/core";
import { EditorState } from "@tiptap/pm/state";
import { documentExtensions } from "../../../src/features/editor/document_schema";
import { applyParagraphIdFixes, paragraphIdFixes } from "../../../src/features/editor/paragraph_ids";
import { sceneNumberPlugin } from "../../../src/features/screenplay/scene_numbers";
import { block, schema as screenplaySchema } from "../screenplay/screenplay_schema";
import { startStopwatch } from "../../support/stopwatch";

const proseSchema = getSchema(documentExtensions());

// The time of one run, from the fastest of five rounds so that a pause of the machine does
// not count; a round repeats a short run until it has lasted long enough for the clock.
function fastest(run: () => void): number {
  let best = Infinity;
  for (let round = 0; round < 5; round += 1) {
    const elapsed = startStopwatch();
    let runs = 0;
    do {
      run();
      runs += 1;
    } while (elapsed() < 20);
    best = Math.min(best, elapsed() / runs);
  }
  return best;
}

function paragraphsWithoutIds(count: number): EditorState {
  const content = Array.from({ length: count }, (_, index) => ({ type: "paragraph", content: [{ type: "text", text: `The ferry left at ${index}.` }] }));
  return EditorState.create({ doc: proseSchema.nodeFromJSON({ type: "doc", content }) });
}

function scenesWithoutNumbers(count: number): EditorState {
  const content = Array.from({ length: count }, (_, index) => [block("sceneHeading", `INT. HOUSE ${index} - DAY`), block("action", "Mara waits.")]).flat();
  return EditorState.create({ doc: screenplaySchema.nodeFromJSON({ type: "doc", content }), plugins: [sceneNumberPlugin()] });
}

const REPAIRS: Array<[string, (blocks: number) => () => void, (blocks: number) => void]> = [
  [
    "paragraph ids of a document without them",
    (blocks) => {
      const state = paragraphsWithoutIds(blocks);
      return () => {
        state.apply(applyParagraphIdFixes(state.tr, paragraphIdFixes(state.doc)));
      };
    },
    (blocks) => {
      const state = paragraphsWithoutIds(blocks);
      const ids = new Set<unknown>();
      state.apply(applyParagraphIdFixes(state.tr, paragraphIdFixes(state.doc))).doc.forEach((node) => ids.add(node.attrs.id));
      expect(ids.size).toBe(blocks);
    },
  ],
  [
    "scene numbers of a script without them",
    (blocks) => {
      const state = scenesWithoutNumbers(blocks / 2);
      return () => {
        state.apply(state.tr.insertText("x", 2));
      };
    },
    (blocks) => {
      const state = scenesWithoutNumbers(blocks / 2);
      const after = state.applyTransaction(state.tr.insertText("x", 2)).state;
      const numbers: unknown[] = [];
      after.doc.forEach((node) => node.type.name === "sceneHeading" && numbers.push(node.attrs.sceneNumber));
      expect(numbers).toEqual(Array.from({ length: blocks / 2 }, (_, index) => String(index + 1)));
    },
  ],
];

describe("repairs of a whole document", () => {
  it.each(REPAIRS)("%s cost in proportion to the document", (_name, repair, check) => {
    check(400);
    const short = fastest(repair(2_000));
    const long = fastest(repair(40_000));
    expect(long / short).toBeLessThan(80);
  }, 120_000);
});
