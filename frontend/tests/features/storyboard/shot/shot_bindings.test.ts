import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AssetCategory, AssetReferenceImage, StoryboardShot, StoryboardShotItem } from "../../../../src/bindings/types";
import {
  droppedReferencesSentence,
  groupedOptions,
  locationOptions,
  nextReferences,
  placementWrites,
  propOptions,
  subjectOptions,
  takenReferences,
  type NextReference,
  type PlacedFigure,
} from "../../../../src/features/storyboard/shot/shot_bindings";
import { ShotEditorService } from "../../../../src/features/storyboard/shot/shot_editor_service";
import type { StoryboardShotsService } from "../../../../src/features/storyboard/shots_service";
import { settle, type FakeIpc } from "../../../support/fake_ipc";
import { asset, shot, shotItem as item } from "../fixtures";
import { shotsOnP1 } from "./shots_on_p1";

const section = (id: string, label: string, baseKind: string | null): AssetCategory => ({ id, projectId: "p1", label, iconKey: "", baseKind, isBuiltin: baseKind !== null, sortOrder: 0, assetCount: 0, createdAt: "", updatedAt: "" });

const image = (id: string, change: Partial<AssetReferenceImage> = {}): AssetReferenceImage => ({ id, assetVersionId: "v", projectId: "p1", status: "rendered", label: "", starred: false, locked: false, uploadedByUser: false, createdAt: "", backend: "cloud", ...change });

describe("what each chip offers", () => {
  const sections = [section("cover", "Cover Art", "style"), section("chars", "Characters", "character"), section("places", "Locations", "location"), section("things", "Items", "item"), section("mine", "Heirlooms", null)];
  const assets = [asset("elara", "character"), asset("bram", "character"), asset("cover", "item", "cover"), asset("mug", "location"), asset("lantern", "item"), asset("ring", "item", "mine"), asset("doll", "item", "chars")];

  it.each([
    ["subjects leave out the cover and subject items", subjectOptions(assets, sections, [item("i1", "bram", "subject"), item("i2", "lantern", "item")]), ["elara", "lantern", "ring", "doll"]],
    ["locations are the location assets", locationOptions(assets, sections), ["mug"]],
    ["props leave out bound items, the characters' and the cover's sections", propOptions(assets, sections, [item("i2", "lantern", "item")]), ["ring"]],
  ])("%s", (_name, options, ids) => {
    expect(options.map((option) => option.assetId)).toEqual(ids);
  });

  it("groups under section labels only when the entries come from more than one section", () => {
    expect(groupedOptions(locationOptions(assets, sections)).map((group) => group.label)).toEqual([null]);
    expect(groupedOptions(subjectOptions(assets, sections, [])).map((group) => [group.label, group.options.map((option) => option.assetId)])).toEqual([
      ["Characters", ["elara", "bram", "doll"]],
      ["Items", ["lantern"]],
      ["Heirlooms", ["ring"]],
    ]);
  });
});

describe("the references of the next generation", () => {
  const images: Record<string, AssetReferenceImage[]> = {
    elara: [image("e1", { starred: true, label: "front" }), image("e2", { label: "side" })],
    mug: [image("m1", { status: "generating" }), image("m2", { starred: true })],
    lantern: [image("l1")],
    bram: [image("b1", { starred: true })],
  };
  const refs = nextReferences(
    { subjectVersionId: "elara", subjectImageId: "e2", locationVersionId: "mug", locationImageId: "m1", items: [item("i1", "lantern", "item", { assetVersionId: "lantern" }), item("i2", "bram", "subject", { assetVersionId: "bram" })] },
    (versionId) => images[versionId] ?? [],
    (versionId) => (versionId === "lantern" ? "Brass lantern" : null),
  );

  it("takes the pinned rendered image, else the starred one, and skips a binding with neither", () => {
    expect(refs).toEqual([
      { slot: "subject", role: "Subject", label: "side" },
      { slot: "location", role: "Location", label: "starred" },
      { slot: "item", role: "Subject", label: "starred" },
    ]);
  });

  const three: NextReference[] = [
    { slot: "subject", role: "Subject", label: "a" },
    { slot: "item", role: "Item", label: "b" },
    { slot: "item", role: "Item", label: "c" },
  ];
  it.each([
    ["no slots", [], 0, " Your pinned workflow declares no reference slots — 3 will be skipped. Pin a workflow with more reference slots (or switch to Auto), or create one in Settings → Models → ComfyUI."],
    ["the subject and the first item", ["subject", "item:1", "location"], 2, " Your pinned workflow only takes 2 of them — 1 will be skipped. Pin a workflow with more reference slots (or switch to Auto), or create one in Settings → Models → ComfyUI."],
    ["every slot", ["subject", "item:1", "item:2"], 3, null],
  ])("a pinned workflow with %s", (_name, slots, taken, sentence) => {
    expect(takenReferences(three, slots)).toBe(taken);
    expect(droppedReferencesSentence(three.length, taken)).toBe(sentence);
  });
});

describe("placement writes", () => {
  const figures: PlacedFigure[] = [
    { id: { kind: "subject" }, placement: "centre" },
    { id: { kind: "item", itemId: "i1" }, placement: "left" },
    { id: { kind: "item", itemId: "i2" }, placement: "right" },
  ];
  it.each([
    ["an unchanged side does nothing", { kind: "item", itemId: "i1" } as const, "left" as const, []],
    ["a new side moves only the mover", { kind: "item", itemId: "i2" } as const, "together" as const, [{ id: { kind: "item", itemId: "i2" }, placement: "together" }]],
    [
      "taking the centre hands the holder the mover's old spot",
      { kind: "item", itemId: "i1" } as const,
      "centre" as const,
      [
        { id: { kind: "item", itemId: "i1" }, placement: "centre" },
        { id: { kind: "subject" }, placement: "left" },
      ],
    ],
    ["an unknown mover does nothing", { kind: "item", itemId: "gone" } as const, "centre" as const, []],
  ])("%s", (_name, mover, placement, writes) => {
    expect(placementWrites(figures, mover, placement)).toEqual(writes);
  });
});

describe("binding through the edit copy", () => {
  let fake: FakeIpc;
  let toasts: string[];
  let shots: StoryboardShotsService;
  let editor: ShotEditorService;
  let stored: StoryboardShot;
  let items: StoryboardShotItem[];
  const assets = [asset("elara", "character"), asset("bram", "character"), asset("lantern", "item")];

  async function open(initial: StoryboardShot, initialItems: StoryboardShotItem[] = []) {
    stored = initial;
    items = initialItems;
    fake
      .answer("get_storyboard_shot", () => stored)
      .answer("list_storyboard_shot_items", () => items)
      .answer("update_storyboard_shot", (args) => (stored = { ...stored, ...(args.input as Partial<StoryboardShot>) }))
      .answer("update_storyboard_shot_item", (args) => {
        const { itemId, projectId: _project, ...change } = args.input as Record<string, unknown>;
        items = items.map((row) => (row.id === itemId ? { ...row, ...(change as Partial<StoryboardShotItem>) } : row));
        return items.find((row) => row.id === itemId);
      })
      .answer("add_storyboard_shot_item", (args) => {
        const input = args.input as { assetId: string; assetVersionId: string; role: string };
        const added = item(`i${items.length + 1}`, input.assetId, input.role, { assetVersionId: input.assetVersionId });
        items = [...items, added];
        return added;
      });
    editor = new ShotEditorService("p1", initial.id, { shots, assets: { getSnapshot: () => ({ assets }) } });
    await editor.start();
    await shots.listItemsForShot(initial.id);
    await settle();
  }

  const writes = () => fake.calls.filter((call) => call.name === "update_storyboard_shot" || call.name === "update_storyboard_shot_item").map((call) => call.args.input);

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    ({ fake, toasts, shots } = shotsOnP1());
  });

  afterEach(() => {
    editor.dispose();
    shots.setProject(null);
    vi.restoreAllMocks();
  });

  it("refuses the bound subject as a further character, and a subject item as the subject", async () => {
    await open(shot("s1", "p1", "p1", { subjectAssetVersionId: "elara-v" }), [item("i1", "bram", "subject")]);
    await editor.addItem("elara", "elara-v", "subject");
    editor.edit({ subjectVersionId: null });
    await editor.pickSubjectVersion("bram-v");
    expect(toasts).toEqual(["Already added as a subject.", "Already added as a subject."]);
    expect(fake.callsOf("add_storyboard_shot_item")).toBe(0);
    expect(editor.getSnapshot().edits?.subjectVersionId).toBeNull();
  });

  it("a different subject drops the pinned image and pose and writes the placement none; the same one only unpins", async () => {
    await open(shot("s1", "p1", "p1", { subjectAssetVersionId: "elara-v", subjectReferenceImageId: "e1", subjectPose: "kneels", subjectPlacement: "left" }));
    await editor.pickSubjectVersion("elara-v");
    expect(editor.getSnapshot().edits).toMatchObject({ subjectVersionId: "elara-v", subjectReferenceImageId: null, subjectPose: "kneels", subjectPlacement: "left" });
    expect(writes()).toEqual([]);
    await editor.pickSubjectVersion("bram-v");
    expect(editor.getSnapshot().edits).toMatchObject({ subjectVersionId: "bram-v", subjectReferenceImageId: null, subjectPose: "", subjectPlacement: "none" });
    expect(writes()).toEqual([{ projectId: "p1", shotId: "s1", subjectPlacement: "none" }]);
  });

  it("a second character taking the centre moves the subject to its old spot, in two writes, before the next request runs", async () => {
    await open(shot("s1", "p1", "p1", { subjectAssetVersionId: "elara-v", subjectPlacement: "centre" }), [item("i1", "bram", "subject", { placement: "right" })]);
    const first = editor.placeCharacter({ kind: "item", itemId: "i1" }, "centre");
    const second = editor.placeCharacter({ kind: "subject" }, "centre");
    await Promise.all([first, second]);
    expect(writes()).toEqual([
      { projectId: "p1", itemId: "i1", placement: "centre" },
      { projectId: "p1", shotId: "s1", subjectPlacement: "right" },
      { projectId: "p1", shotId: "s1", subjectPlacement: "centre" },
      { projectId: "p1", itemId: "i1", placement: "right" },
    ]);
    expect(editor.getSnapshot().edits?.subjectPlacement).toBe("centre");
  });

  it("puts the subject's placement back and stops when its write fails", async () => {
    await open(shot("s1", "p1", "p1", { subjectAssetVersionId: "elara-v", subjectPlacement: "left" }), [item("i1", "bram", "subject", { placement: "centre" })]);
    fake.answer("update_storyboard_shot", () => {
      throw "Database error: locked";
    });
    await editor.placeCharacter({ kind: "subject" }, "centre");
    expect(editor.getSnapshot().edits?.subjectPlacement).toBe("left");
    expect(toasts).toEqual(["Couldn't update the placement. Something went wrong saving your data. Please try again."]);
    expect(fake.callsOf("update_storyboard_shot_item")).toBe(0);
  });

  it.each([
    ["a version change", (e: ShotEditorService) => e.setItemVersion("i1", "v2"), "update_storyboard_shot_item", "Couldn't update item. Something went wrong saving your data. Please try again."],
    ["a pinned image", (e: ShotEditorService) => e.pinItemImage("i1", "l1"), "update_storyboard_shot_item", "Couldn't pin item image. Something went wrong saving your data. Please try again."],
    ["a changed pose", (e: ShotEditorService) => e.setItemPose("i1", "waves"), "update_storyboard_shot_item", "Couldn't update the pose. Something went wrong saving your data. Please try again."],
    ["a removal", (e: ShotEditorService) => e.removeItem("i1"), "delete_storyboard_shot_item", "Couldn't remove item. Something went wrong saving your data. Please try again."],
    ["an added prop", (e: ShotEditorService) => e.addItem("lantern", "lantern-v", "item"), "add_storyboard_shot_item", "Couldn't add item. Something went wrong saving your data. Please try again."],
  ])("says why %s failed", async (_name, act, command, toast) => {
    await open(shot("s1", "p1", "p1"), [item("i1", "bram", "subject")]);
    fake.answer(command, () => {
      throw "Database error: locked";
    });
    await act(editor);
    expect(toasts).toEqual([toast]);
  });

  it("writes a further character's pose only when it changed", async () => {
    await open(shot("s1", "p1", "p1"), [item("i1", "bram", "subject", { pose: "waves" })]);
    await editor.setItemPose("i1", "waves");
    expect(fake.callsOf("update_storyboard_shot_item")).toBe(0);
    await editor.setItemPose("i1", "kneels");
    expect(shots.itemsFor("s1")[0]?.pose).toBe("kneels");
  });
});
