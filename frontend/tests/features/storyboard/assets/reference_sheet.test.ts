import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AssetReferenceImage } from "../../../../src/bindings/types";
import { StoryboardAssetStore } from "../../../../src/features/storyboard/assets/asset_store";
import { isOutOfMemory } from "../../../../src/features/storyboard/assets/out_of_memory";
import { ReferenceSheetController, UPLOAD_DIALOG } from "../../../../src/features/storyboard/assets/reference_sheet_controller";
import { installFakeIpc, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { asset, image } from "./fixtures";

let fake: FakeIpc;
let store: StoryboardAssetStore;
let images: AssetReferenceImage[];
let toasts: string[];
let picked: unknown;
let sheet: ReferenceSheetController;

const argsOf = (name: string) => fake.calls.filter((c) => c.name === name).map((c) => c.args);
const request = { prompt: "  a chipped mug  ", useStarredAsInput: true, seed: 42, quality: null };

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  images = [image("i1", "v1", { starred: true, label: "front" }), image("i2", "v1", { locked: true })];
  picked = null;
  fake = installFakeIpc()
    .answer("list_assets", () => [asset("a1")])
    .answer("list_asset_reference_images", () => images);
  store = new StoryboardAssetStore();
  store.setProject("p1");
  await settle();
  await store.loadReferenceImages("v1");
  sheet = new ReferenceSheetController(store, "v1", async () => picked);
});

describe("rendering the next reference", () => {
  it("sends the trimmed prompt, chains the starred image when asked and selects the answer", async () => {
    fake.answer("generate_asset_reference", () => image("new", "v1", { status: "generating" }));
    await sheet.generateNext(request);
    expect(argsOf("generate_asset_reference")[0]?.input).toEqual({
      assetVersionId: "v1",
      promptOverride: "a chipped mug",
      promptkit: false,
      seed: 42,
      guidanceScale: null,
      useStarredAsReference: true,
      sourceStrength: null,
      label: null,
      quality: null,
      projectId: "p1",
    });
    expect(sheet.getSnapshot().selectedId).toBe("new");
  });

  it("does not chain without a starred image, and sends no prompt for a blank one", async () => {
    images = [image("i1", "v1")];
    await store.loadReferenceImages("v1");
    fake.answer("generate_asset_reference", () => image("new", "v1"));
    await sheet.generateNext({ ...request, prompt: "  " });
    expect(argsOf("generate_asset_reference")[0]?.input).toMatchObject({ promptOverride: null, useStarredAsReference: false });
  });

  it("starts nothing while a render of the version is running", async () => {
    images = [image("i3", "v1", { status: "generating" })];
    await store.loadReferenceImages("v1");
    expect(await sheet.generateNext(request)).toBeNull();
    expect(fake.callsOf("generate_asset_reference")).toBe(0);
  });

  it("shows the native text when the render command cannot run, and keeps the selection", async () => {
    sheet.select("i1");
    fake.answer("generate_asset_reference", () => {
      throw "Invalid input: prompt is empty — set the visual reference prompt or pass prompt_override";
    });
    expect(await sheet.generateNext(request)).toBeNull();
    expect(toasts).toEqual(["Generating reference image failed. prompt is empty — set the visual reference prompt or pass prompt_override"]);
    expect(sheet.getSnapshot().selectedId).toBe("i1");
    expect(sheet.inFlight()).toBe(false);
  });

  it("shows the out-of-memory card for 8 s from the first such answer instead of selecting the failed render", async () => {
    vi.useFakeTimers();
    try {
      fake.answer("generate_asset_reference", () => image("bad", "v1", { status: "error", errorMessage: "CUDA out of memory" }));
      await sheet.generateNext(request);
      vi.advanceTimersByTime(4000);
      // A second one while the card shows does not start its time again.
      await sheet.generateNext(request);
      vi.advanceTimersByTime(3999);
      expect(sheet.getSnapshot()).toEqual({ selectedId: null, oomVisible: true });
      vi.advanceTimersByTime(1);
      expect(sheet.getSnapshot().oomVisible).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["ComfyUI execution error in KSampler: Allocation on device (out of memory)", true],
    ["CUDA out of memory", true],
    ["Insufficient memory on device", true],
    ["not enough RAM", true],
    ["cannot allocate 2 GB", true],
    ["PARAMETERS invalid", false],
    ["workflow missing node", false],
    [null, false],
  ])("%j is out of memory: %s", (message, expected) => {
    expect(isOutOfMemory(message)).toBe(expected);
  });
});

describe("re-rendering the selected image", () => {
  it.each([
    ["a locked image", "i2", 0],
    ["an unlocked image", "i1", 1],
  ])("%s", async (_, selected, calls) => {
    fake.answer("generate_asset_reference", () => image("again", "v1"));
    sheet.select(selected);
    await sheet.regenerateSelected({ prompt: "p", seed: null, quality: "final" });
    expect(fake.callsOf("generate_asset_reference")).toBe(calls);
  });
});

describe("upload", () => {
  it.each([
    ["a path", "/pics/me.png", 1],
    ["a list of one path", ["/pics/me.png"], 1],
    ["a cancelled dialog", null, 0],
  ])("with %s", async (_, answer, uploads) => {
    picked = answer;
    fake.answer("upload_asset_reference_image", () => image("up", "v1"));
    await sheet.upload();
    expect(fake.callsOf("upload_asset_reference_image")).toBe(uploads);
    expect(sheet.getSnapshot().selectedId).toBe(uploads === 1 ? "up" : null);
  });

  it("asks for images in either case, or any file", () => {
    expect(UPLOAD_DIALOG.filters?.map((f) => f.extensions)).toEqual([["png", "jpg", "jpeg", "webp", "PNG", "JPG", "JPEG", "WEBP"], ["*"]]);
  });

  it("names a refused upload", async () => {
    picked = "/pics/huge.tiff";
    fake.answer("upload_asset_reference_image", () => {
      throw "Invalid input: not a PNG, JPEG or WebP file";
    });
    expect(await sheet.upload()).toBeNull();
    expect(toasts).toEqual(["Uploading reference image failed. not a PNG, JPEG or WebP file"]);
  });
});

describe("image actions", () => {
  it("refuses to delete a locked image and deletes an unlocked one, clearing its selection", async () => {
    fake.answer("delete_asset_reference_image", () => null);
    expect(await sheet.remove("i2")).toBe(false);
    sheet.select("i1");
    expect(await sheet.remove("i1")).toBe(true);
    expect(argsOf("delete_asset_reference_image")).toEqual([{ projectId: "p1", imageId: "i1" }]);
    expect(sheet.getSnapshot().selectedId).toBeNull();
    expect(sheet.images().map((i) => i.id)).toEqual(["i2"]);
  });

  it("sends a trimmed label", async () => {
    fake.answer("update_asset_reference_image", () => image("i1", "v1"));
    await sheet.relabel("i1", "  side view ");
    expect(argsOf("update_asset_reference_image")[0]?.input).toEqual({ imageId: "i1", label: "side view", projectId: "p1" });
  });

  it("keeps a deleted image when the native side refuses", async () => {
    fake.answer("delete_asset_reference_image", () => {
      throw "Invalid input: image is in use";
    });
    expect(await sheet.remove("i1")).toBe(false);
    expect(sheet.images().map((i) => i.id)).toEqual(["i1", "i2"]);
    expect(toasts).toEqual(["Deleting reference image failed. image is in use"]);
  });
});
