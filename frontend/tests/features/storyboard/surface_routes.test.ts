import { describe, expect, it } from "vitest";
import { activeEntry } from "../../../src/features/storyboard/navigator_entries";
import { displayName, editorLabel, rangeLabel, rangeSlice } from "../../../src/features/storyboard/shot_labels";
import { surfaceRoute, type SurfaceRoute } from "../../../src/features/storyboard/surface_routes";
import { paragraphs } from "./fixtures";

const base = "/project/p%201/storyboard";

describe("surface routes", () => {
  it.each<[string, SurfaceRoute]>([
    ["", { redirect: `${base}/timeline` }],
    ["/", { redirect: `${base}/timeline` }],
    ["/timeline", { view: "timeline" }],
    ["/library", { view: "library" }],
    ["/grid", { view: "grid" }],
    ["/style", { view: "style" }],
    ["/asset/a%2F1", { redirect: `${base}/compose/asset/a%2F1` }],
    ["/asset", { redirect: `${base}/library` }],
    ["/asset/", { redirect: `${base}/library` }],
    ["/compose/asset/a%2F1", { view: "asset", assetId: "a/1" }],
    ["/compose/shot/s1", { view: "shot", shotId: "s1" }],
    ["/compose/shot/new", { redirect: `${base}/timeline` }],
    ["/compose/shot", { redirect: `${base}/timeline` }],
    ["/compose/video/s1", { view: "video", shotId: "s1" }],
    ["/compose/video", { redirect: base }],
    ["/compose/other/x", { redirect: base }],
    ["/timeline/extra", { redirect: base }],
    ["/unknown", { redirect: base }],
  ])("%j", (sub, expected) => {
    expect(surfaceRoute(`${base}${sub}`, "p 1")).toEqual(expected);
  });
});

describe("navigator", () => {
  it.each<[string, string | null]>([
    [`${base}/library`, "library"],
    [`${base}/grid`, "grid"],
    [`${base}/style`, "style"],
    [`${base}/timeline`, "timeline"],
    [base, "timeline"],
    [`${base}/compose/shot/s1`, null],
    [`${base}/compose/asset/library`, null],
  ])("%s makes %s active", (path, expected) => {
    expect(activeEntry(path)).toBe(expected);
  });
});

describe("shot labels", () => {
  const doc = paragraphs(8);
  it.each<[string, string, ReturnType<typeof paragraphs> | null, string]>([
    ["p4", "p6", doc, "¶ 4–6"],
    ["p6", "p4", doc, "¶ 4–6"],
    ["p3", "p3", doc, "¶ 3"],
    ["gone", "p3", doc, "Anchor lost"],
    ["p3", "p3", null, "1 paragraph"],
    ["p3", "p4", null, "Range"],
  ])("%s..%s", (start, end, list, expected) => {
    expect(rangeLabel(start, end, list)).toBe(expected);
  });

  it.each<[string, string, string]>([
    ["  The duel ", "¶ 4–6", "The duel"],
    ["", "¶ 4–6", "Shot ¶ 4–6"],
    ["", "Loading…", ""],
    ["", "", ""],
    ["", "Anchor lost", "Untitled shot"],
    ["", "Range", "Untitled shot"],
  ])("title %j with label %j is named %j", (title, label, expected) => {
    expect(displayName(title, label)).toBe(expected);
  });

  it("labels the workspace's shot while its paragraphs load", () => {
    expect(editorLabel(null, doc)).toBe("");
    expect(editorLabel({ startParagraphId: "p1", endParagraphId: "p2" }, null)).toBe("Loading…");
    expect(editorLabel({ startParagraphId: "p1", endParagraphId: "p2" }, doc)).toBe("¶ 1–2");
  });

  it("slices the range in document order and gives nothing for a lost end", () => {
    expect(rangeSlice("p5", "p3", doc).map((p) => p.id)).toEqual(["p3", "p4", "p5"]);
    expect(rangeSlice("p5", "gone", doc)).toEqual([]);
  });
});
