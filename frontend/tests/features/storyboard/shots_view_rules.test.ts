import { describe, expect, it } from "vitest";
import type { ProjectFile, StoryboardShot } from "../../../src/bindings/types";
import { cardQuotas, grownBudget } from "../../../src/features/storyboard/card_budget";
import { coverageCaption, coverageRuns, gapLabel } from "../../../src/features/storyboard/coverage";
import { chaptersShown, readStoredList } from "../../../src/features/storyboard/timeline_chapters";
import { MemoryStorage } from "../../support/fake_ipc";
import { ids, shot } from "./fixtures";

describe("coverage of a chapter", () => {
  const runsOf = (count: number, ranges: Array<[string, string]>) => coverageRuns(ids(count), ranges.map(([startParagraphId, endParagraphId]) => ({ startParagraphId, endParagraphId })));
  const brief = (runs: ReturnType<typeof runsOf>) => runs.map((run) => `${run.covered ? "+" : "-"}${run.first + 1}-${run.last + 1}`);

  it.each<[string, number, Array<[string, string]>, string[], string]>([
    ["shots on 2–3 and 7 of 10", 10, [["p2", "p3"], ["p7", "p7"]], ["-1-1", "+2-3", "-4-6", "+7-7", "-8-10"], "¶ 2–7 of 10 covered"],
    ["nothing covered", 4, [], ["-1-4"], "0 of 4 covered"],
    ["reversed ends and a lost end", 5, [["p4", "p2"], ["p5", "gone"]], ["-1-1", "+2-4", "-5-5"], "¶ 2–4 of 5 covered"],
    ["overlapping ranges over everything", 3, [["p1", "p2"], ["p2", "p3"]], ["+1-3"], "¶ 1–3 of 3 covered"],
    ["a single covered paragraph", 3, [["p2", "p2"]], ["-1-1", "+2-2", "-3-3"], "¶ 2 of 3 covered"],
  ])("%s", (_case, count, ranges, expectedRuns, caption) => {
    const runs = runsOf(count, ranges);
    expect(brief(runs)).toEqual(expectedRuns);
    expect(coverageCaption(runs, count)).toBe(caption);
  });

  it.each<[number, number, string]>([
    [0, 0, "Anchor a shot to ¶ 1"],
    [3, 5, "Anchor a shot to ¶ 4–6"],
  ])("labels the gap %d..%d", (first, last, expected) => {
    expect(gapLabel({ covered: false, first, last })).toBe(expected);
  });
});

describe("the card budget", () => {
  it.each<[number, number[], number[]]>([
    [20, [30, 2, 0], [18, 2, 0]],
    [20, [0, 0], [0, 0]],
    [20, [5, 5], [5, 5]],
    [20, [3, 30, 30], [3, 11, 6]],
    [35, [30, 2, 0], [30, 2, 0]],
    [2, [4, 4, 4], [1, 1, 1]],
  ])("budget %d over %j", (budget, counts, expected) => {
    expect(cardQuotas(budget, counts)).toEqual(expected);
  });

  it("grows by 15 but never past the total", () => {
    expect(grownBudget(20, 50)).toBe(35);
    expect(grownBudget(35, 40)).toBe(40);
  });
});

describe("chapters shown", () => {
  const file = (path: string): ProjectFile => ({ path, name: path.split("/").pop() ?? path, size: 1, is_text: true });
  const files = [file("book/one.md"), file("book/two.md"), file("book/three.md")];
  const store = (entries: Array<[string, StoryboardShot[]]>) => new Map(entries);

  it("lists documents with anchored shots in the order they arrived, then added ones by name", () => {
    const shown = chaptersShown(
      store([
        ["book/two.md", [shot("a", "p1", "p1")]],
        ["book/one.md", [shot("b", "p1", "p1", { status: "detached" })]],
        ["book/three.md", [shot("c", "p1", "p1")]],
      ]),
      files,
      ["two.md", "one.md", "missing.md"],
    );
    expect(shown).toEqual([
      { name: "two.md", filePath: "book/two.md" },
      { name: "three.md", filePath: "book/three.md" },
      { name: "one.md", filePath: "book/one.md" },
    ]);
  });

  it.each<[string, string | null, string[]]>([
    ["a stored list", '["one.md","two.md"]', ["one.md", "two.md"]],
    ["nothing stored", null, []],
    ["unreadable JSON", "{oops", []],
    ["not a list", '{"a":1}', []],
    ["entries that are not names", '["one.md", 3, null]', ["one.md"]],
  ])("reads %s", (_case, raw, expected) => {
    const storage = new MemoryStorage();
    if (raw !== null) storage.setItem("k", raw);
    expect(readStoredList(storage, "k")).toEqual(expected);
  });
});
