import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Asset, AssetReferenceImage, StyleBible } from "../../../../src/bindings/types";
import { AssetComposerService, defaultComposerDeps, type CoverBible, type GenerationContext } from "../../../../src/features/storyboard/assets/asset_composer_service";
import { StoryboardAssetStore } from "../../../../src/features/storyboard/assets/asset_store";
import { ReferenceSheetController } from "../../../../src/features/storyboard/assets/reference_sheet_controller";
import { toViewAsset } from "../../../../src/features/storyboard/assets/view_assets";
import type { Capabilities } from "../../../../src/features/storyboard/generation/render_engine";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { asset, image, version } from "./fixtures";

let fake: FakeIpc;
let store: StoryboardAssetStore;
let sheet: ReferenceSheetController;
let toasts: string[];
let answer: boolean;
let stored: Asset;
let payload: string;
let images: AssetReferenceImage[];

const CAPS: Capabilities = { style: false, size: true, qualityTier: true, cinemaPreset: false, seed: true };
const context = (bible: CoverBible | null = null): GenerationContext => ({ capabilities: CAPS, bible });
const argsOf = (name: string) => fake.calls.filter((c) => c.name === name).map((c) => c.args);
const failWith = (text: string) => () => {
  throw text;
};

async function open(kind = "character", cover = false): Promise<AssetComposerService> {
  await store.loadReferenceImages("elara_v1");
  const composer = new AssetComposerService("p1", { asset: toViewAsset(stored, new Map()), kind, cover }, { ...defaultComposerDeps(store, sheet, new MemoryStorage()), ask: async () => answer });
  await composer.start();
  return composer;
}

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  answer = false;
  payload = "";
  images = [];
  stored = asset("elara", { versions: [version("elara_v1", { assetId: "elara", name: "Elara", templateEnabled: true })] });
  fake = installFakeIpc()
    .answer("list_assets", () => [stored])
    .answer("list_asset_reference_images", () => images)
    .answer("promptkit_get_asset", () => payload)
    .answer("promptkit_set_asset", () => null)
    .answer("update_asset_version_template_state", () => stored.versions[0])
    .answer("generate_asset_reference", () => image("new", "elara_v1"));
  store = new StoryboardAssetStore();
  store.setProject("p1");
  await settle();
  sheet = new ReferenceSheetController(store, "elara_v1", async () => null, { set: () => 0, clear: () => {} });
});

describe("switching the prompt source", () => {
  it("seeds a blank structured form from the template and turns the template off", async () => {
    const composer = await open();
    expect(composer.getSnapshot().promptSource).toBe("template");
    composer.handleTemplateFieldsChange({ sex: "female", age: "adult", primary_garment: "cloak" });
    composer.handlePromptSourceChange("structured");
    const state = composer.getSnapshot();
    expect([state.promptkitValues, state.templateEnabled, state.structuredDirty]).toEqual([{ id: "", name: "Elara", age_markers: "female, adult", garments: ["cloak"] }, false, true]);
  });

  it("keeps a structured payload that already has values", async () => {
    payload = '{"id":"c1","name":"Elara","build":"wiry"}';
    const composer = await open();
    expect(composer.getSnapshot().promptSource).toBe("structured");
    composer.handlePromptSourceChange("template");
    composer.handlePromptSourceChange("structured");
    expect(composer.getSnapshot().promptkitValues).toEqual({ id: "c1", name: "Elara", build: "wiry" });
  });

  it("carries the assembled template prompt into freeform", async () => {
    const composer = await open("item");
    composer.handleTemplateFieldsChange({ form: "key" });
    composer.handlePromptSourceChange("freeform");
    expect(composer.getSnapshot().visualReferencePrompt).toBe("key, centered subject, neutral background, even lighting, product-shot framing, full object visible");
  });
});

describe("generating", () => {
  it("persists the template and the structured payload first, then sends no prompt for a compiled sheet", async () => {
    images = [image("star", "elara_v1", { starred: true })];
    const composer = await open();
    composer.setUseStarredAsInput(true);
    composer.handleTemplateFieldsChange({ build: "wiry" });
    composer.handlePromptSourceChange("structured");
    composer.setPromptkitValues({ ...composer.getSnapshot().promptkitValues, garments: ["cloak", "  "] });
    composer.handleLockChange(7);
    expect(await composer.generateNext(context())).toBe(true);
    expect(argsOf("update_asset_version_template_state")[0]?.input).toEqual({ projectId: "p1", versionId: "elara_v1", templateEnabled: false, templateFields: null });
    expect(argsOf("promptkit_set_asset")[0]).toEqual({ projectId: "p1", assetVersionId: "elara_v1", json: '{"id":"","name":"Elara","build":"wiry","garments":["cloak"]}' });
    expect(argsOf("generate_asset_reference")[0]?.input).toMatchObject({ promptOverride: null, promptkit: true, seed: 7, useStarredAsReference: false, quality: "draft" });
    expect(argsOf("generate_asset_reference")[0]?.input).not.toHaveProperty("width");
  });

  it("sends the template's prompt and writes its fields while the template is the source", async () => {
    const composer = await open("item");
    composer.handleTemplateFieldsChange({ form: "key" });
    await composer.generateNext(context());
    expect(argsOf("update_asset_version_template_state")[0]?.input).toMatchObject({ templateEnabled: true, templateFields: '{"fields":{"form":"key"},"additionalDetails":""}' });
    expect(fake.callsOf("promptkit_set_asset")).toBe(0);
    expect(argsOf("generate_asset_reference")[0]?.input).toMatchObject({ promptOverride: "key, centered subject, neutral background, even lighting, product-shot framing, full object visible", promptkit: false });
  });

  it("stops with a toast when the payload cannot be written", async () => {
    payload = '{"id":"c1","name":"Elara","build":"wiry"}';
    const composer = await open();
    composer.setPromptkitValues({ id: "c1", name: "Elara", build: "heavy" });
    fake.answer("promptkit_set_asset", failWith("disk full"));
    expect(await composer.generateNext(context())).toBe(false);
    expect(toasts.some((toast) => toast.startsWith("Couldn't save before generating."))).toBe(true);
    expect(fake.callsOf("generate_asset_reference")).toBe(0);
  });

  it("sends nothing while a render of the version is running", async () => {
    images = [image("busy", "elara_v1", { status: "generating" })];
    const composer = await open();
    expect(await composer.generateNext(context())).toBe(false);
    expect(fake.callsOf("generate_asset_reference")).toBe(0);
  });

  const style: StyleBible = { medium: "ink wash", palette: "", light_logic: "", line: null, aspect: "poster" };
  it.each([
    { name: "the bible is still loading", bible: { loaded: false, dirty: false, save: async () => true }, toast: "The style bible is still loading — try that again in a moment.", renders: 0 },
    { name: "saving the edited bible failed", bible: { loaded: true, dirty: true, save: async () => false }, toast: "Couldn't save the style bible, so nothing was rendered.", renders: 0 },
    { name: "the bible is saved", bible: { loaded: true, dirty: false, save: async () => true }, toast: null, renders: 1 },
  ])("a cover render when $name", async ({ bible, toast, renders }) => {
    stored = asset("elara", { assetType: "item", versions: [version("elara_v1", { assetId: "elara", name: "Cover", description: "a lighthouse", templateEnabled: false })] });
    const composer = await open("style", true);
    await composer.generateNext(context({ ...bible, style }));
    expect([toasts.at(-1) ?? null, fake.callsOf("generate_asset_reference")]).toEqual([toast, renders]);
    if (renders === 1)
      expect(argsOf("generate_asset_reference")[0]?.input).toMatchObject({
        promptOverride: "ink wash, a lighthouse, Cover art: one composed image that stands for the whole story; no text, no title, no lettering, no logo.",
        width: 1024,
        height: 1536,
      });
  });
});

describe("saving, previewing and leaving", () => {
  it("saves the definition, the template state and the payload, and reports a payload failure", async () => {
    payload = '{"id":"c1","name":"Elara","build":"wiry"}';
    fake.answer("update_asset_version", () => stored.versions[0]).answer("promptkit_set_asset", failWith("locked"));
    const composer = await open();
    composer.setName("  Elara Vance ");
    composer.setPromptkitValues({ id: "c1", name: "Elara", build: "heavy" });
    expect(await composer.handleSave()).toBe(false);
    expect(argsOf("update_asset_version")[0]?.input).toMatchObject({ name: "Elara Vance", changeNote: "", loraBinding: null });
    expect(toasts.at(-1)).toMatch(/^Couldn't save the structured details\./);
    expect(composer.getSnapshot().saving).toBe(false);
  });

  it("writes the payload before compiling the preview, and keeps the answer", async () => {
    const preview = { compiled: null, error: null, problem: { type: "lintBlocked" }, predictedHeightPct: 0, refs: [] };
    fake.answer("promptkit_compile_asset_preview", () => preview);
    const composer = await open();
    await composer.previewPromptkit();
    expect(fake.calls.map((c) => c.name).filter((name) => name.startsWith("promptkit_")).slice(-2)).toEqual(["promptkit_set_asset", "promptkit_compile_asset_preview"]);
    expect(composer.getSnapshot().promptkitPreview).toEqual(preview);
    composer.setPromptkitValues({ id: "", name: "Elara", build: "wiry" });
    expect(composer.getSnapshot().promptkitPreview).toBeNull();
  });

  it.each([
    { name: "discarding writes nothing at teardown", choice: false, writes: 0 },
    { name: "saving writes once, and teardown finds nothing left", choice: true, writes: 1 },
  ])("$name", async ({ choice, writes }) => {
    payload = '{"id":"c1","name":"Elara","build":"wiry"}';
    answer = choice;
    const composer = await open();
    composer.setPromptkitValues({ id: "c1", name: "Elara", build: "heavy" });
    expect(await composer.handleBack()).toBe(true);
    composer.dispose();
    await settle();
    expect(fake.callsOf("promptkit_set_asset")).toBe(writes);
  });

  it("keeps unsaved structured and template edits at teardown", async () => {
    const composer = await open();
    composer.handleTemplateFieldsChange({ build: "wiry" });
    composer.handlePromptSourceChange("structured");
    composer.dispose();
    await settle();
    expect([argsOf("promptkit_set_asset")[0]?.json, argsOf("update_asset_version_template_state")[0]?.input]).toEqual([
      '{"id":"","name":"Elara","build":"wiry"}',
      { projectId: "p1", versionId: "elara_v1", templateEnabled: false, templateFields: null },
    ]);
  });

  it("stars a picked project image even when another was starred", async () => {
    images = [image("old", "elara_v1", { starred: true })];
    fake.answer("upload_asset_reference_image", () => image("picked", "elara_v1")).answer("update_asset_reference_image", (args) => image("picked", "elara_v1", { starred: (args.input as { starred: boolean }).starred }));
    const composer = await open();
    composer.openProjectPicker();
    expect(await composer.importProjectImage({ absolutePath: "/refs/mug.png", label: "Mug · v1 · reference" })).toBe(true);
    expect(argsOf("upload_asset_reference_image")[0]?.input).toEqual({ projectId: "p1", assetVersionId: "elara_v1", sourcePath: "/refs/mug.png", label: "Mug · v1 · reference" });
    expect(argsOf("update_asset_reference_image")[0]?.input).toEqual({ imageId: "picked", starred: true, projectId: "p1" });
    expect([sheet.getSnapshot().selectedId, composer.getSnapshot().projectPickerOpen]).toEqual(["picked", false]);
  });

  it("stops chaining when the starred image goes", async () => {
    images = [image("star", "elara_v1", { starred: true })];
    fake.answer("delete_asset_reference_image", () => null);
    const composer = await open();
    composer.setUseStarredAsInput(true);
    await store.deleteReferenceImage("star");
    expect(composer.getSnapshot().useStarredAsInput).toBe(false);
  });
});
