import { describe, expect, it, vi } from "vitest";
import type { StoryboardShot } from "../../../src/bindings/types";
import type { Result } from "../../../src/bindings/commands";
import { footerHint, selectionSummary } from "../../../src/features/storyboard/anchor_hints";
import { AnchorPickerService, type AnchorChoice } from "../../../src/features/storyboard/anchor_picker_service";
import { anchorLayout, selectRow, selectSpan, selectionIssue, type Selection } from "../../../src/features/storyboard/anchor_selection";
import type { ParagraphEntry } from "../../../src/features/storyboard/document_paragraphs";
import type { RangesByPosition } from "../../../src/features/storyboard/shot_ranges";
import { paragraphs, shot } from "./fixtures";

// Ten paragraphs; a start shot holds p3–p4, an end shot holds p7–p8.
const shots = [shot("s", "p3", "p4", { beatDescription: "  The duel  " }), shot("e", "p7", "p8", { anchorPosition: "end" })];
const ranges: RangesByPosition = {
  start: [{ startParagraphId: "p3", endParagraphId: "p4" }],
  end: [{ startParagraphId: "p7", endParagraphId: "p8" }],
};
const startLayout = anchorLayout("one.md", paragraphs(10), ranges, "start", shots);
const endLayout = anchorLayout("one.md", paragraphs(10), ranges, "end", shots);
const sel = (startId: string, endId: string): Selection => ({ startId, endId });

describe("taken paragraphs and pair targets", () => {
  it("takes the ranges of the chosen position and offers the other position's ranges to pair with", () => {
    expect([...startLayout.takenParagraphIds]).toEqual(["p3", "p4"]);
    expect(startLayout.takenOwnerByParagraphId.get("p4")).toBe("The duel");
    expect(startLayout.pairRangeByParagraphId.get("p8")).toMatchObject({ firstId: "p7", lastId: "p8", label: "Shot 2" });
    expect([...endLayout.takenParagraphIds]).toEqual(["p7", "p8"]);
  });

  // An end shot on p1 first, so places in the document and in the list differ.
  const placed = [shot("x", "p1", "p1", { anchorPosition: "end" }), shot("y", "p7", "p8", { beatDescription: "   " })];
  it.each<[string, RangesByPosition, string, string]>([
    ["its own label first", { start: [{ startParagraphId: "p7", endParagraphId: "p8", label: " Given " }], end: [] }, "p8", "Given"],
    ["the place of a beatless shot on that range and position", { start: [{ startParagraphId: "p7", endParagraphId: "p8" }], end: [] }, "p8", "Shot 2"],
    ["the place of the range in the list when no shot matches", { start: [{ startParagraphId: "p2", endParagraphId: "p2" }, { startParagraphId: "p9", endParagraphId: "p10" }], end: [] }, "p10", "Shot 2"],
    ["the first range over a paragraph", { start: [{ startParagraphId: "p2", endParagraphId: "p3", label: "A" }, { startParagraphId: "p3", endParagraphId: "p4", label: "B" }], end: [] }, "p3", "A"],
  ])("names an owner by %s", (_case, given, paragraph, expected) => {
    expect(anchorLayout("one.md", paragraphs(10), given, "start", placed).takenOwnerByParagraphId.get(paragraph)).toBe(expected);
  });
});

describe("clicking rows", () => {
  it.each<[string, typeof startLayout, Selection | null, string, Selection | null]>([
    ["a taken paragraph does nothing", startLayout, null, "p3", null],
    ["an unknown paragraph does nothing", startLayout, sel("p1", "p1"), "zz", sel("p1", "p1")],
    ["a first click selects the paragraph alone", startLayout, null, "p5", sel("p5", "p5")],
    ["a paragraph of a pair target selects its whole range", startLayout, null, "p8", sel("p7", "p8")],
    ["inside an existing start range at the end position pairs with it", endLayout, sel("p1", "p1"), "p4", sel("p3", "p4")],
    ["a paragraph before the selection becomes the start", startLayout, sel("p5", "p6"), "p1", sel("p1", "p6")],
    ["a paragraph after it becomes the end", startLayout, sel("p1", "p2"), "p6", sel("p1", "p6")],
    ["inside, nearer the start, moves the start", endLayout, sel("p1", "p6"), "p2", sel("p2", "p6")],
    ["inside, equally near, moves the end", startLayout, sel("p5", "p7"), "p6", sel("p5", "p6")],
  ])("%s", (_case, layout, before, id, after) => {
    expect(selectRow(layout, before, id)).toEqual(after);
  });
});

describe("dragging", () => {
  it.each<[string, typeof startLayout, string, string, Selection | null]>([
    ["stops just before a taken paragraph", startLayout, "p1", "p6", sel("p1", "p2")],
    ["stops before a pair target", startLayout, "p5", "p10", sel("p5", "p6")],
    ["walks backwards too", startLayout, "p6", "p1", sel("p5", "p6")],
    ["from a pair target takes its range", startLayout, "p7", "p1", sel("p7", "p8")],
    ["from a taken paragraph does nothing", startLayout, "p3", "p1", null],
    ["across free paragraphs selects them all", endLayout, "p9", "p10", sel("p9", "p10")],
  ])("%s", (_case, layout, origin, target, expected) => {
    expect(selectSpan(layout, null, origin, target)).toEqual(expected);
  });
});

describe("issues of a selection", () => {
  it.each<[string, typeof startLayout, Selection, string | null]>([
    ["free paragraphs", startLayout, sel("p1", "p2"), null],
    ["over a taken paragraph", startLayout, sel("p2", "p3"), "taken"],
    ["exactly a pair target", startLayout, sel("p7", "p8"), null],
    ["part of a pair target", startLayout, sel("p8", "p9"), "partial-pair"],
    ["a pair target and more", startLayout, sel("p6", "p8"), "partial-pair"],
  ])("%s", (_case, layout, selection, issue) => {
    expect(selectionIssue(layout, selection)).toBe(issue);
  });

  it("touching two pair targets is partial", () => {
    const two = anchorLayout("one.md", paragraphs(6), { start: [], end: [{ startParagraphId: "p1", endParagraphId: "p2" }, { startParagraphId: "p4", endParagraphId: "p5" }] }, "start", []);
    expect(selectionIssue(two, sel("p1", "p5"))).toBe("partial-pair");
  });
});

describe("the hint and summary", () => {
  const target = { key: "k", firstId: "p7", lastId: "p8", first: 6, last: 7, label: "Shot 2" };
  it.each<[string, Parameters<typeof footerHint>[0], string]>([
    ["nothing selected", { position: "start", selectedCount: 0, issue: null, pairing: null }, "Click a paragraph, then drag or shift-click to select a range."],
    ["an overlap", { position: "end", selectedCount: 2, issue: "taken", pairing: null }, "Overlaps an existing end shot. Adjust the selection."],
    ["a partial pair", { position: "start", selectedCount: 2, issue: "partial-pair", pairing: null }, "Pairing takes the other shot's exact range. Click inside it to snap."],
    ["a pairing at the end", { position: "end", selectedCount: 2, issue: null, pairing: target }, "Pairs with “Shot 2” — this shot shows during the second half."],
    ["one paragraph", { position: "start", selectedCount: 1, issue: null, pairing: null }, "Drag or shift-click another paragraph to extend the range."],
    ["a range", { position: "start", selectedCount: 3, issue: null, pairing: null }, "Click inside the range to move its nearest edge."],
  ])("%s", (_case, input, expected) => {
    expect(footerHint(input)).toBe(expected);
  });

  it.each<[number, number, string]>([
    [2, 2, "¶ 3 · 1 paragraph"],
    [0, 3, "¶ 1–4 · 4 paragraphs"],
  ])("summarises %d..%d", (first, last, expected) => {
    expect(selectionSummary(first, last)).toBe(expected);
  });
});

describe("the picker service", () => {
  const reader = (answer: Result<ParagraphEntry[]>) => vi.fn(async () => answer);
  const make = (answer: Result<ParagraphEntry[]> = { status: "ok", data: paragraphs(10) }) => new AnchorPickerService((path: string): readonly StoryboardShot[] => (path === "one.md" ? shots : []), reader(answer));

  it("opens loading, keeps a valid initial selection and confirms the chosen range", async () => {
    const confirmed: AnchorChoice[] = [];
    const picker = make();
    const opening = picker.open("p1", "one.md", ranges, { onConfirm: (choice) => confirmed.push(choice), initialSelection: { startParagraphId: "p6", endParagraphId: "p5" } });
    expect(picker.getSnapshot()).toMatchObject({ isOpen: true, loading: true, confirmLabel: "Create shot" });
    expect(picker.canConfirm()).toBe(false);
    await opening;
    expect(picker.getSnapshot()).toMatchObject({ startId: "p5", endId: "p6" });
    expect(picker.confirm()).toEqual({ filePath: "one.md", startParagraphId: "p5", endParagraphId: "p6", position: "start" });
    expect(confirmed).toHaveLength(1);
    expect(picker.getSnapshot().isOpen).toBe(false);
  });

  it("drops an initial selection that overlaps a taken range", async () => {
    const picker = make();
    await picker.open("p1", "one.md", ranges, { initialSelection: { startParagraphId: "p2", endParagraphId: "p3" } });
    expect(picker.getSnapshot().startId).toBeNull();
  });

  it("reads a plain list as start ranges", async () => {
    const picker = make();
    await picker.open("p1", "one.md", [{ startParagraphId: "p1", endParagraphId: "p2" }], { initialPosition: "end" });
    expect(picker.getSnapshot().takenParagraphIds.size).toBe(0);
    expect(picker.getSnapshot().pairRangeByParagraphId.get("p2")?.firstId).toBe("p1");
  });

  it("keeps the selection across a position change only while it has no issue", async () => {
    const picker = make();
    await picker.open("p1", "one.md", ranges);
    picker.selectRow("p7");
    expect(picker.selectedPairRange()?.key).toBeDefined();
    picker.setPosition("end");
    expect(picker.getSnapshot().startId).toBeNull();
    picker.selectRow("p1");
    picker.setPosition("start");
    expect(picker.getSnapshot()).toMatchObject({ startId: "p1", endId: "p1", position: "start" });
  });

  it("shows a load failure and refuses to confirm", async () => {
    const picker = make({ status: "error", error: "Chapter has no editor JSON yet. Open it in the editor first." });
    await picker.open("p1", "one.md", ranges);
    expect(picker.getSnapshot()).toMatchObject({ loading: false, error: "Chapter has no editor JSON yet. Open it in the editor first." });
    expect(picker.confirm()).toBeNull();
  });

  it("ignores a load that finishes after the picker was closed", async () => {
    let finish: (value: Result<ParagraphEntry[]>) => void = () => {};
    const picker = new AnchorPickerService(() => [], () => new Promise((resolve) => (finish = resolve)));
    const opening = picker.open("p1", "one.md", ranges);
    picker.close();
    finish({ status: "ok", data: paragraphs(3) });
    await opening;
    expect(picker.getSnapshot()).toMatchObject({ isOpen: false, paragraphs: [] });
  });
});
