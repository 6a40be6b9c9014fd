import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Asset, AssetReferenceImage } from "../../../../src/bindings/types";
import { StoryboardAssetStore } from "../../../../src/features/storyboard/assets/asset_store";
import { installFakeIpc, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { asset, image, section } from "./fixtures";

let fake: FakeIpc;
let store: StoryboardAssetStore;
let stored: Asset[];
let images: AssetReferenceImage[];
let toasts: string[];

/** An answer the test releases by hand, to hold a command in flight. */
function held<T>() {
  let release!: (value: T) => void;
  const promise = new Promise<T>((resolve) => (release = resolve));
  return { promise, release };
}

const argsOf = (name: string) => fake.calls.filter((call) => call.name === name).map((call) => call.args);

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  stored = [asset("a1"), asset("a2")];
  images = [image("i1", "a1_v1"), image("i2", "a1_v1", { status: "generating" }), image("i3", "a2_v1")];
  fake = installFakeIpc()
    .answer("list_assets", () => stored)
    .answer("list_asset_reference_images", (args) => images.filter((i) => i.assetVersionId === args.assetVersionId))
    .answer("list_asset_reference_images_for_versions", (args) => images.filter((i) => (args.assetVersionIds as string[]).includes(i.assetVersionId)));
  store = new StoryboardAssetStore({ now: () => 1700000000000, random: () => 0.5 });
  store.setProject("p1");
  await settle();
});

describe("loading", () => {
  it("loads the assets of a project once when it is set again", async () => {
    store.setProject("p1");
    await settle();
    expect(fake.callsOf("list_assets")).toBe(1);
    expect(store.getSnapshot().assets.map((a) => a.id)).toEqual(["a1", "a2"]);
    expect(fake.listenerCount("mcp-data-changed")).toBe(1);
  });

  it("drops a list that arrives after the project changed, and stops following the old one", async () => {
    const late = held<Asset[]>();
    fake.answer("list_assets", (args) => (args.projectId === "p1" ? late.promise : []));
    const loading = store.loadAssets();
    store.setProject("p2");
    late.release([asset("old")]);
    expect(await loading).toBeNull();
    expect(store.getSnapshot()).toMatchObject({ projectId: "p2", assets: [] });
    store.setProject(null);
    await settle();
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
  });

  it("marks the versions being fetched and gives every asked version a list", async () => {
    const loading = store.loadReferenceImagesForVersions(["a1_v1", "gone", "a1_v1"]);
    expect([...store.getSnapshot().loadingReferenceVersionIds]).toEqual(["a1_v1", "gone"]);
    await loading;
    const state = store.getSnapshot();
    expect(argsOf("list_asset_reference_images_for_versions")[0]?.assetVersionIds).toEqual(["a1_v1", "gone"]);
    expect(state.referenceImagesByVersionId.get("gone")).toEqual([]);
    expect(state.inFlightByVersionId.get("a1_v1")).toEqual(["i2"]);
    expect(state.loadingReferenceVersionIds.size).toBe(0);
  });

  it("clears the loading marks when the images cannot be fetched", async () => {
    fake.answer("list_asset_reference_images", () => {
      throw "Invalid input: disk gone";
    });
    expect(await store.loadReferenceImages("a1_v1")).toBeNull();
    expect(store.getSnapshot().loadingReferenceVersionIds.size).toBe(0);
    expect(toasts).toEqual(["Loading reference images failed. disk gone"]);
  });
});

describe("live refresh", () => {
  it("coalesces a burst of agent notices into at most two reloads, then refetches the held images", async () => {
    await store.loadReferenceImages("a1_v1");
    const first = held<Asset[]>();
    fake.answer("list_assets", () => first.promise);
    for (let i = 0; i < 10; i += 1) fake.send("mcp-data-changed", { projectId: "p1", domain: "assets" });
    fake.answer("list_assets", () => stored);
    first.release(stored);
    await settle();
    await settle();
    expect(fake.callsOf("list_assets")).toBe(3);
    expect(argsOf("list_asset_reference_images_for_versions").at(-1)?.assetVersionIds).toEqual(["a1_v1"]);
  });

  it.each([
    ["another domain", { projectId: "p1", domain: "shots" }],
    ["another project", { projectId: "p9", domain: "assets" }],
  ])("ignores a notice for %s", async (_, payload) => {
    fake.send("mcp-data-changed", payload);
    await settle();
    expect(fake.callsOf("list_assets")).toBe(1);
  });
});

describe("writes", () => {
  const version = { assetId: "a1", versionId: "a1_v1", name: "Elara" };
  it.each([
    ["update_asset_version", (s: StoryboardAssetStore) => s.updateCurrentVersion(version), { input: { ...version, projectId: "p1" } }],
    ["update_asset_version_template_state", (s: StoryboardAssetStore) => s.updateCurrentVersionTemplateState({ versionId: "a1_v1", templateEnabled: true }), { input: { versionId: "a1_v1", templateEnabled: true, projectId: "p1" } }],
    ["snapshot_asset_version", (s: StoryboardAssetStore) => s.snapshotAssetVersion("a1"), { input: { projectId: "p1", assetId: "a1", label: "" } }],
    ["update_asset_version_label", (s: StoryboardAssetStore) => s.updateVersionLabel("a1_v1", "teen"), { input: { projectId: "p1", versionId: "a1_v1", label: "teen" } }],
    ["delete_asset_version", (s: StoryboardAssetStore) => s.deleteVersion("a1_v1"), { input: { projectId: "p1", versionId: "a1_v1" } }],
  ])("%s is sent and the assets reload", async (command, run, args) => {
    fake.answer(command, () => (command === "delete_asset_version" ? null : { id: "a1_v1" }));
    expect(await run(store)).toBeTruthy();
    expect(argsOf(command)).toEqual([args]);
    expect(fake.callsOf("list_assets")).toBe(2);
  });

  it.each([
    ["update_asset_version", (s: StoryboardAssetStore) => s.updateCurrentVersion(version), "Saving asset failed. locked"],
    ["update_asset_version_template_state", (s: StoryboardAssetStore) => s.updateCurrentVersionTemplateState({ versionId: "v", templateEnabled: false }), "Saving template state failed. locked"],
    ["snapshot_asset_version", (s: StoryboardAssetStore) => s.snapshotAssetVersion("a1"), "Saving version failed. locked"],
    ["update_asset_version_label", (s: StoryboardAssetStore) => s.updateVersionLabel("v", "x"), "Renaming version failed. locked"],
    ["delete_asset_version", (s: StoryboardAssetStore) => s.deleteVersion("v"), "Deleting version failed. locked"],
    ["delete_asset", (s: StoryboardAssetStore) => s.deleteAsset("a1"), "Deleting asset failed. locked"],
    ["create_asset", (s: StoryboardAssetStore) => s.createAssetInCategory(section("c", "character")), "Creating asset failed. locked"],
    ["read_asset_reference_image", (s: StoryboardAssetStore) => s.readReferenceImageDataUrl("i1"), "Reading reference image failed. locked"],
    ["upload_asset_reference_image", (s: StoryboardAssetStore) => s.uploadReference("a1_v1", "/x.png"), "Uploading reference image failed. locked"],
    ["delete_asset_reference_image", (s: StoryboardAssetStore) => s.deleteReferenceImage("i1"), "Deleting reference image failed. locked"],
  ])("a failed %s shows its toast, reloads nothing and answers no value", async (command, run, toast) => {
    fake.answer(command, () => {
      throw "Invalid input: locked";
    });
    expect(await run(store)).toBeFalsy();
    expect(toasts).toEqual([toast]);
    expect(fake.callsOf("list_assets")).toBe(1);
  });

  it.each([
    ["the cover section", section("cover", "style"), { assetType: "item", name: "Untitled Cover" }],
    ["a user section", section("cars", null), { assetType: "item", name: "Untitled Item" }],
    ["the characters", section("chars", "character"), { assetType: "character", name: "Untitled Character" }],
    ["the locations", section("places", "location"), { assetType: "location", name: "Untitled Location" }],
  ])("a new asset in %s", async (_, category, expected) => {
    fake.answer("create_asset", (args) => asset("new", { assetType: (args.input as Asset).assetType }));
    await store.createAssetInCategory(category);
    expect(argsOf("create_asset")[0]?.input).toEqual({ projectId: "p1", categoryId: category.id, description: "", visualReferencePrompt: "", tags: [], loraBinding: null, ...expected });
    expect(store.getSnapshot().assets.map((a) => a.id)).toEqual(["a1", "a2", "new"]);
  });

  it("removes a deleted asset without reloading", async () => {
    fake.answer("delete_asset", () => null);
    expect(await store.deleteAsset("a1")).toBe(true);
    expect(store.getSnapshot().assets.map((a) => a.id)).toEqual(["a2"]);
    expect(fake.callsOf("list_assets")).toBe(1);
  });
});

describe("reference images", () => {
  beforeEach(async () => {
    await store.loadReferenceImages("a1_v1");
  });
  const inFlight = () => store.getSnapshot().inFlightByVersionId.get("a1_v1");
  const ids = () => store.getSnapshot().referenceImagesByVersionId.get("a1_v1")?.map((i) => i.id);

  it.each([
    ["still rendering", "generating", ["i2", "new"]],
    ["already rendered", "rendered", ["i2"]],
  ])("shows a render at once and puts an answer %s first", async (_, status, expectedInFlight) => {
    const answer = held<AssetReferenceImage>();
    fake.answer("generate_asset_reference", () => answer.promise);
    const running = store.generateReference({ assetVersionId: "a1_v1", promptOverride: "a mug" });
    expect(inFlight()).toEqual(["i2", "pending_1700000000000_iiiiii"]);
    answer.release(image("new", "a1_v1", { status }));
    await running;
    expect(inFlight()).toEqual(expectedInFlight);
    expect(ids()).toEqual(["new", "i1", "i2"]);
    expect(argsOf("generate_asset_reference")[0]).toEqual({ input: { assetVersionId: "a1_v1", promptOverride: "a mug", projectId: "p1" } });
  });

  it("removes the placeholder and shows the native text when a render cannot start", async () => {
    fake.answer("generate_asset_reference", () => {
      throw "Invalid input: prompt is empty — set the visual reference prompt or pass prompt_override";
    });
    expect(await store.generateReference({ assetVersionId: "a1_v1" })).toBeNull();
    expect(inFlight()).toEqual(["i2"]);
    expect(toasts).toEqual(["Generating reference image failed. prompt is empty — set the visual reference prompt or pass prompt_override"]);
  });

  it("keeps a waiting placeholder when the version's images are fetched again", async () => {
    const answer = held<AssetReferenceImage>();
    fake.answer("generate_asset_reference", () => answer.promise);
    void store.generateReference({ assetVersionId: "a1_v1" });
    images = images.map((i) => ({ ...i, status: "rendered" }));
    await store.loadReferenceImages("a1_v1");
    expect(inFlight()).toEqual(["pending_1700000000000_iiiiii"]);
  });

  it("renders again from the source image's own inputs, with overrides on top", async () => {
    images = [image("src", "a1_v1", { promptUsed: "a mug", seedUsed: 7, width: 768, height: 1024, sourceImageId: "older", sourceStrength: 0.6, label: "front", styleLora: "ink", styleLoraStrength: 0.8 })];
    await store.loadReferenceImages("a1_v1");
    fake.answer("generate_asset_reference", () => image("again", "a1_v1"));
    await store.regenerateReference("src", { quality: "final" });
    expect(argsOf("generate_asset_reference")[0]?.input).toEqual({
      assetVersionId: "a1_v1",
      promptOverride: "a mug",
      seed: null,
      width: 768,
      height: 1024,
      styleLora: "ink",
      styleLoraStrength: 0.8,
      subjectLora: null,
      subjectLoraStrength: null,
      useStarredAsReference: true,
      sourceStrength: 0.6,
      label: "front",
      quality: "final",
      projectId: "p1",
    });
  });

  it.each([
    ["star", (s: StoryboardAssetStore) => s.setStarred("i1"), { imageId: "i1", starred: true, projectId: "p1" }],
    ["lock", (s: StoryboardAssetStore) => s.toggleLocked("i1"), { imageId: "i1", locked: true, projectId: "p1" }],
    ["relabel", (s: StoryboardAssetStore) => s.relabelReferenceImage("i1", "side"), { imageId: "i1", label: "side", projectId: "p1" }],
  ])("%s sends the change and fetches the version's images again", async (_, run, input) => {
    fake.answer("update_asset_reference_image", () => image("i1", "a1_v1"));
    expect(await run(store)).toBe(true);
    expect(argsOf("update_asset_reference_image")).toEqual([{ input }]);
    expect(fake.callsOf("list_asset_reference_images")).toBe(2);
  });

  it("unlocks a locked image and names a failed change", async () => {
    images = [image("i1", "a1_v1", { locked: true })];
    await store.loadReferenceImages("a1_v1");
    fake.answer("update_asset_reference_image", () => {
      throw "Invalid input: no such image";
    });
    expect(await store.toggleLocked("i1")).toBe(false);
    expect(argsOf("update_asset_reference_image")[0]?.input).toMatchObject({ locked: false });
    expect(toasts).toEqual(["Updating reference image failed. no such image"]);
  });

  it("puts an uploaded image first and drops a deleted one locally", async () => {
    fake.answer("upload_asset_reference_image", () => image("up", "a1_v1", { uploadedByUser: true })).answer("delete_asset_reference_image", () => null);
    await store.uploadReference("a1_v1", "/pics/me.png", "mine");
    expect(argsOf("upload_asset_reference_image")[0]).toEqual({ input: { projectId: "p1", assetVersionId: "a1_v1", sourcePath: "/pics/me.png", label: "mine" } });
    expect(await store.deleteReferenceImage("i2")).toBe(true);
    expect(ids()).toEqual(["up", "i1"]);
    expect(inFlight()).toEqual([]);
  });

  it.each([
    ["a rendered image with its time", { absolutePath: "/d/r.png", renderedAt: "2024-01-01T10:00:00+02:00" }, "asset://localhost/%2Fd%2Fr.png?v=2024-01-01T10%3A00%3A00%2B02%3A00"],
    ["a rendered image without a time", { absolutePath: "/d/r.png" }, "asset://localhost/%2Fd%2Fr.png"],
    ["an image still rendering", { status: "generating", absolutePath: "/d/r.png" }, null],
    ["a rendered image without a file", { absolutePath: null }, null],
  ])("the address of %s", (_, extra, expected) => {
    expect(store.getReferenceImageSrc(image("x", "v", extra))).toBe(expected);
  });

  it("reads at most four images at once, in order, and shares a read of the same image", async () => {
    const answers: Array<ReturnType<typeof held<string>>> = [];
    fake.answer("read_asset_reference_image", () => {
      const answer = held<string>();
      answers.push(answer);
      return answer.promise;
    });
    const reads = ["r1", "r2", "r3", "r4", "r5", "r1"].map((id) => store.readReferenceImageDataUrl(id));
    await settle();
    expect(argsOf("read_asset_reference_image").map((a) => a.imageId)).toEqual(["r1", "r2", "r3", "r4"]);
    answers[1]?.release("data:r2");
    await settle();
    expect(argsOf("read_asset_reference_image").map((a) => a.imageId)).toEqual(["r1", "r2", "r3", "r4", "r5"]);
    for (const answer of answers) answer.release("data:x");
    expect(await Promise.all(reads)).toEqual(["data:x", "data:r2", "data:x", "data:x", "data:x", "data:x"]);
  });
});
