import { describe, expect, it } from "vitest";
import { groupBySection, movedSectionIds, readCollapsed } from "../../../../src/features/storyboard/assets/library_sections";
import { sectionIcon } from "../../../../src/features/storyboard/assets/section_icons";
import { usageCounts, usageText, viewAssets } from "../../../../src/features/storyboard/assets/view_assets";
import { MemoryStorage } from "../../../support/fake_ipc";
import { shot } from "../fixtures";
import { asset, section, version } from "./fixtures";

describe("library grouping", () => {
  const sections = [section("chars", "character"), section("places", "location"), section("cars", null)];
  const filed = (id: string, assetType: "character" | "location" | "item", categoryId: string | null) => ({ id, type: assetType, categoryId });

  it.each([
    ["its own section", filed("a", "item", "cars"), "cars"],
    ["the built-in section of its type when unfiled", filed("a", "character", null), "chars"],
    ["the built-in section of its type when its section was deleted", filed("a", "location", "gone"), "places"],
    ["nowhere when no section takes its type", filed("a", "item", null), null],
  ])("an asset goes to %s", (_, listed, expected) => {
    const groups = groupBySection(sections, [listed]);
    expect([...groups.keys()]).toEqual(["chars", "places", "cars"]);
    expect([...groups].find(([, assets]) => assets.length > 0)?.[0] ?? null).toBe(expected);
  });

  it("leaves the built-in styles out", () => {
    const groups = groupBySection([section("cover", "style")], viewAssets([], new Map()));
    expect(groups.get("cover")).toEqual([]);
  });
});

describe("moving a section", () => {
  const sections = [{ id: "a" }, { id: "b" }, { id: "c" }];
  it.each([
    ["b", "up", ["b", "a", "c"]],
    ["b", "down", ["a", "c", "b"]],
    ["a", "up", null],
    ["c", "down", null],
    ["x", "up", null],
  ] as const)("%s %s", (id, direction, expected) => {
    expect(movedSectionIds(sections, id, direction)).toEqual(expected);
  });
});

describe("collapsed sections", () => {
  it.each([
    ["a stored map", '{"a":true,"b":false}', { a: true, b: false }],
    ["unreadable text", "{not json", {}],
    ["a list", "[true]", {}],
    ["entries that are not flags", '{"a":"yes","b":true}', { b: true }],
    ["nothing stored", null, {}],
  ])("reads %s", (_, stored, expected) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem("storyboard:lib:collapsed:p1", stored);
    expect(readCollapsed(storage, "p1")).toEqual(expected);
  });
});

describe("usage counts", () => {
  it("counts distinct shots across bindings and items", () => {
    const shots = [
      shot("s1", "p1", "p1", { subjectAssetVersionId: "v1", locationAssetVersionId: "v2" }),
      shot("s2", "p2", "p2", { styleAssetVersionId: "v1" }),
      shot("s3", "p3", "p3", { subjectAssetVersionId: "" }),
    ];
    const items = new Map<string, Array<{ assetVersionId: string }>>([
      ["s1", [{ assetVersionId: "v1" }, { assetVersionId: "v3" }]],
      ["s3", [{ assetVersionId: "v3" }, { assetVersionId: "" }]],
    ]);
    expect(Object.fromEntries(usageCounts(shots, items))).toEqual({ v1: 2, v2: 1, v3: 2 });
  });

  it.each([
    [0, "not in any shots yet"],
    [1, "used in 1 shot"],
    [3, "used in 3 shots"],
  ])("%i shots read %s", (count, text) => {
    expect(usageText(count)).toBe(text);
  });

  it("names an asset by its current version, else the first, and appends the styles", () => {
    const assets = [
      asset("a1", { currentVersionId: "b", versions: [version("a", { name: "First" }), version("b", { name: "" })] }),
      asset("a2", { currentVersionId: "gone", versions: [version("c", { name: "Mug" })] }),
    ];
    const listed = viewAssets(assets, new Map([["c", 4]]));
    expect(listed.map((a) => [a.id, a.type, a.name, a.currentVersionId])).toEqual([
      ["a1", "character", "Untitled", "b"],
      ["a2", "character", "Mug", "c"],
      ["a_cinematic_neutral", "style", "Cinematic concept art", "av_cinematic_neutral_v1"],
      ["a_cinematic_concept", "style", "Cinematic concept art (warm)", "av_cinematic_concept_v1"],
    ]);
    expect(listed[1]?.versions[0]?.usedInShotCount).toBe(4);
  });
});

describe("section icons", () => {
  it.each([
    ["car", "Vehicle"],
    ["unknown", "Generic"],
    [null, "Generic"],
  ])("%s draws as %s", (key, label) => {
    expect(sectionIcon(key).label).toBe(label);
  });
});
