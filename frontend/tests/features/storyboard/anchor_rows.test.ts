import { describe, expect, it } from "vitest";
import type { PairTarget } from "../../../src/features/storyboard/anchor_selection";
import { anchorRows, selectionBounds } from "../../../src/features/storyboard/anchor_rows";
import { paragraphs } from "./fixtures";

const pairTarget: PairTarget = { key: "p4:p5", firstId: "p4", lastId: "p5", first: 3, last: 4, label: "The letter" };
const layout = (startId: string | null, endId: string | null) => ({
  paragraphs: paragraphs(5),
  startId,
  endId,
  takenParagraphIds: new Set(["p1", "p2"]),
  takenOwnerByParagraphId: new Map([
    ["p1", "The crypt"],
    ["p2", "The crypt"],
  ]),
  pairRangeByParagraphId: new Map([
    ["p4", pairTarget],
    ["p5", pairTarget],
  ]),
});

describe("the anchor picker's rows", () => {
  it("names a taken range's shot and a pairable range once, on its first row", () => {
    const rows = anchorRows(layout(null, null));
    expect(rows.map((row) => [row.ownerChip, row.targetChip])).toEqual([
      ["The crypt", null],
      [null, null],
      [null, null],
      [null, "The letter"],
      [null, null],
    ]);
    expect(rows.map((row) => row.title)).toEqual(["Already in “The crypt”", "Already in “The crypt”", undefined, "Click to pair with this shot's range", "Click to pair with this shot's range"]);
  });

  it.each([
    ["a range dragged upwards", "p5", "p3", [null, null, "Start", null, "End"], { range: { first: 2, last: 4 }, count: 3 }],
    ["one paragraph", "p3", "p3", [null, null, "S·E", null, null], { range: { first: 2, last: 2 }, count: 1 }],
    ["nothing", null, null, [null, null, null, null, null], { range: null, count: 0 }],
    ["an end that is not in the chapter", "p3", "gone", [null, null, null, null, null], { range: null, count: 0 }],
  ])("marks the ends of %s", (_name, startId, endId, marks, bounds) => {
    const state = layout(startId, endId);
    expect(anchorRows(state).map((row) => row.mark)).toEqual(marks);
    expect(anchorRows(state).filter((row) => row.selected).length).toBe(bounds.count);
    expect(selectionBounds(state)).toEqual(bounds);
  });
});
