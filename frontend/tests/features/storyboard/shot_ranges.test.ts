import { describe, expect, it } from "vitest";
import { stillSrc, thumbSrc, clipSrc, posterSrc } from "../../../src/features/storyboard/shot_media";
import { anchorPosition, carryOverSource, carryOverValues, pairSplit, paragraphsInRanges, partnerOf, positionOccupied } from "../../../src/features/storyboard/shot_ranges";
import { paragraphsFromEditorJson } from "../../../src/features/storyboard/document_paragraphs";
import { editorJson, ids, para, shot, shotFile } from "./fixtures";

describe("anchor positions and pair splits", () => {
  it.each<[string | null | undefined, string]>([
    ["end", "end"],
    ["start", "start"],
    ["END", "start"],
    ["", "start"],
    [null, "start"],
    [undefined, "start"],
  ])("%j anchors at %s", (value, expected) => {
    expect(anchorPosition(value)).toBe(expected);
  });

  it.each<[number, number | null | undefined, number]>([
    [10, undefined, 5],
    [10, null, 5],
    [10, 12, 10],
    [10, -3, 0],
    [10, 2.5, 2.5],
    [10, Number.NaN, 5],
    [Number.POSITIVE_INFINITY, 4, 0],
    [-5, 4, 0],
  ])("duration %d with split %j turns over at %d", (duration, split, expected) => {
    expect(pairSplit(duration, split)).toBe(expected);
  });
});

describe("pairs", () => {
  const start = shot("a", "p2", "p3");
  const end = shot("b", "p2", "p3", { anchorPosition: "end" });
  const secondStart = shot("c", "p2", "p3");
  const elsewhere = shot("d", "p2", "p4", { anchorPosition: "end" });

  it.each<[string, typeof start, Array<typeof start>, string | null]>([
    ["a start and an end on one range are partners", start, [start, end, elsewhere], "b"],
    ["the end shot finds its start", end, [start, end], "a"],
    ["two start shots leave the end shot without a partner", end, [start, secondStart, end], null],
    ["each of two start shots still sees the one end shot", secondStart, [start, secondStart, end], "b"],
    ["another range is no partner", start, [start, elsewhere], null],
  ])("%s", (_case, of, shots, partner) => {
    expect(partnerOf(of, shots)?.id ?? null).toBe(partner);
  });

  it("calls a position occupied only by another shot on the same range", () => {
    expect(positionOccupied(start, "end", [start, end])).toBe(true);
    expect(positionOccupied(start, "start", [start, end], "a")).toBe(false);
    expect(positionOccupied(start, "end", [start, elsewhere])).toBe(false);
  });
});

describe("ranges over paragraphs", () => {
  it("collects every paragraph of every range in document order, ends in either order, skipping lost ends", () => {
    const ranges = [
      { startParagraphId: "p7", endParagraphId: "p6" },
      { startParagraphId: "p2", endParagraphId: "p3" },
      { startParagraphId: "gone", endParagraphId: "p9" },
    ];
    expect(paragraphsInRanges(ranges, ids(10))).toEqual(["p2", "p3", "p6", "p7"]);
  });
});

describe("carry-over from the nearest earlier shot", () => {
  const early = shot("early", "p1", "p2", { framing: "wide" });
  const closeUp = shot("close", "p3", "p4", { framing: "close-up", subjectAssetVersionId: "v1" });
  const later = shot("later", "p8", "p9", { framing: "over-shoulder" });
  const lost = shot("lost", "p5", "gone", { framing: "aerial" });

  it.each<[string, string, string | null]>([
    ["after both early shots the one ending last", "p6", "close"],
    ["right after the first", "p3", "early"],
    ["before every shot", "p1", null],
    ["a start outside the list", "p99", null],
  ])("a new shot starting %s", (_case, startId, expected) => {
    expect(carryOverSource([later, closeUp, early, lost], ids(10), startId)?.id ?? null).toBe(expected);
  });

  it("copies the six values with empty text as null, and nothing from a bare shot", () => {
    expect(carryOverValues(closeUp)).toEqual({
      framing: "close-up",
      promptText: null,
      subjectAssetVersionId: "v1",
      subjectReferenceImageId: null,
      locationAssetVersionId: null,
      locationReferenceImageId: null,
    });
    expect(carryOverValues(shot("bare", "p1", "p1"))).toBeNull();
  });
});

describe("paragraphs of the editor JSON", () => {
  it.each<[string, string, Array<{ id: string; text: string }>]>([
    [
      "top-level paragraphs with ids, text joined across nodes",
      editorJson(para("p_a", "One ", "two"), { type: "heading", attrs: { id: "h" }, content: [{ type: "text", text: "Head" }] }, para("p_b", "Three")),
      [
        { id: "p_a", text: "One two" },
        { id: "p_b", text: "Three" },
      ],
    ],
    ["blank and id-less paragraphs skipped", editorJson(para("p_a", "   "), para(null, "No id"), { type: "paragraph", attrs: { id: 7 }, content: [{ type: "text", text: "x" }] }), []],
    ["unreadable JSON", "{not json", []],
    ["a document without content", JSON.stringify({ type: "doc" }), []],
  ])("%s", (_case, json, expected) => {
    expect(paragraphsFromEditorJson(json)).toEqual(expected);
  });
});

describe("media addresses", () => {
  const project = "/data/p1";
  const folder = `${project}/.studio/storyboard/shots`;
  const url = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;
  const still = (name: string, thumb: string, renderedAt: string | null) => ({ filePath: shotFile("s1", name), thumbPath: shotFile("s1", thumb), renderedAt });
  const clip = (video: string, poster: string, renderedAt: string | null) => ({ videoFilePath: shotFile("s1", video), posterFilePath: shotFile("s1", poster), renderedAt });

  it.each<[string, string, string]>([
    ["a rendered still", stillSrc(project, still("g1-final.png", "g1-final.thumb.jpg", "2024-05-01T10:00:00+02:00")), `${url(`${folder}/s1/g1-final.png`)}?v=2024-05-01T10%3A00%3A00%2B02%3A00`],
    ["a still without a render time", stillSrc(project, still("g1.png", "g1.thumb.jpg", null)), url(`${folder}/s1/g1.png`)],
    ["a thumbnail before any backfill", thumbSrc(project, still("g1.png", "g1.thumb.jpg", "t"), 0), `${url(`${folder}/s1/g1.thumb.jpg`)}?v=t`],
    ["a thumbnail after a backfill", thumbSrc(project, still("g1.png", "g1.thumb.jpg", "t"), 2), `${url(`${folder}/s1/g1.thumb.jpg`)}?e=2`],
    ["a clip", clipSrc(project, clip("v1.mp4", "v1.poster.jpg", "t:1")), `${url(`${folder}/s1/v1.mp4`)}?v=t:1`],
    ["a poster", posterSrc(project, clip("v1.mp4", "p.jpg", null)), url(`${folder}/s1/p.jpg`)],
  ])("%s", (_case, actual, expected) => {
    expect(actual).toBe(expected);
  });
});
