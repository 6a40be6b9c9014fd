import { describe, expect, it } from "vitest";
import type { AssetReferenceImage } from "../../../../src/bindings/types";
import { fileSizeText, referenceImageFacts, renderedAge, shortWorkflowId } from "../../../../src/features/storyboard/generation/image_facts";
import { presetSize } from "../../../../src/features/storyboard/generation/output_sizes";
import { capabilitiesOf, qualityHint, type PinnedQuality } from "../../../../src/features/storyboard/generation/render_engine";
import { progressText } from "../../../../src/features/storyboard/generation/render_progress";
import { latestSeed, MAX_SEED, parseSeedText, shortSeed, typedSeed } from "../../../../src/features/storyboard/generation/seeds";
import { readSizePreset, readTier } from "../../../../src/features/storyboard/generation/stored_choices";
import { clampSteps } from "../../../../src/features/comfy/comfy_steps";
import { MemoryStorage } from "../../../support/fake_ipc";

const progress = (stage: string, step: number | null = null, totalSteps: number | null = null, queuePosition: number | null = null) => ({ stage, step, totalSteps, queuePosition });

describe("render progress text", () => {
  it.each([
    [progress("queued", null, null, 3), "Queued · 3 in queue"],
    [progress("queued", null, null, 0), "Queued"],
    [progress("running", 4, 20), "Rendering 4/20"],
    [progress("running", null, 0), "Rendering"],
    [progress("running", 3, 0), "Rendering"],
    [progress("uploading_refs"), "Uploading references"],
    [progress("error"), "Failed"],
    [progress("warming_up"), "warming_up"],
  ])("%j reads %s", (value, text) => {
    expect(progressText(value)).toBe(text);
  });

  it("gives no text without progress", () => {
    expect(progressText(null)).toBeNull();
  });
});

const pinned = (draft: number | null, final: number | null, hasTurbo = false): PinnedQuality => ({ steps: { draft, final }, hasTurbo, refSlots: [], spliceable: null });

describe("capabilities of the render engine", () => {
  it.each([
    ["cloud shot freeform", capabilitiesOf("cloud", "shot", "freeform", null), { style: true, size: true, qualityTier: false, cinemaPreset: false, seed: false }],
    ["cloud asset freeform", capabilitiesOf("cloud", "asset", "freeform", null), { style: false, size: true, qualityTier: false, cinemaPreset: false, seed: true }],
    ["comfy shot compiled", capabilitiesOf("comfyui", "shot", "compiled", null), { style: false, size: false, qualityTier: true, cinemaPreset: true, seed: true }],
    ["comfy asset compiled", capabilitiesOf("comfyui", "asset", "compiled", null), { style: false, size: false, qualityTier: false, cinemaPreset: false, seed: true }],
    ["pinned without steps or turbo", capabilitiesOf("comfyui", "shot", "freeform", pinned(null, null)), { style: true, size: true, qualityTier: false, cinemaPreset: true, seed: true }],
    ["pinned with turbo only", capabilitiesOf("comfyui", "shot", "freeform", pinned(null, null, true)), { style: true, size: true, qualityTier: true, cinemaPreset: true, seed: true }],
  ])("%s", (_name, capabilities, expected) => {
    expect(capabilities).toEqual(expected);
  });
});

describe("quality hint", () => {
  it.each([
    [false, null, "Steps come from whichever workflow renders the shot."],
    [true, { draft: clampSteps(0), final: clampSteps(80) }, "Draft 1 · Final 50 for the pinned workflow."],
    [true, { draft: 8, final: null }, "Draft 8 for the pinned workflow."],
    [true, { draft: null, final: null }, "This workflow's own step count is used for both; Final bypasses its Turbo LoRA."],
  ])("pinned %s with %j", (isPinned, steps, hint) => {
    expect(qualityHint(isPinned, steps)).toBe(hint);
  });
});

describe("output sizes", () => {
  it.each([
    ["auto", true, "draft", null],
    ["portrait", false, "final", { width: 1024, height: 1536 }],
    ["cinema", true, "draft", { width: 1536, height: 640 }],
    ["cinema", true, "final", { width: 1920, height: 800 }],
    ["cinema", false, "final", { width: 1536, height: 1024 }],
  ] as const)("%s with cinema %s at %s", (preset, cinema, quality, size) => {
    expect(presetSize(preset, cinema, quality)).toEqual(size);
  });
});

describe("seeds", () => {
  it.each([
    [1234567, "1,234,567"],
    [12345678901, "…678,901"],
    [0, "0"],
    [MAX_SEED, "…740,991"],
  ])("%d is shown as %s", (seed, text) => {
    expect(shortSeed(seed)).toBe(text);
  });

  it.each([
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [-5, 0],
    [12.9, 12],
    [MAX_SEED * 4, MAX_SEED],
  ])("a typed %d gives %s", (typed, seed) => {
    expect(typedSeed(typed)).toBe(seed);
  });

  const refused = `A seed is a whole number from 0 to 9,007,199,254,740,991.`;
  it.each([
    ["", { ok: true, seed: null }],
    [" 42 ", { ok: true, seed: 42 }],
    ["9,007,199,254,740,991", { ok: true, seed: MAX_SEED }],
    ["9007199254740992", { ok: false, error: refused }],
    ["18446744073709551615", { ok: false, error: refused }],
    ["-1", { ok: false, error: refused }],
    ["1.5", { ok: false, error: refused }],
    ["1e6", { ok: false, error: refused }],
    ["abc", { ok: false, error: refused }],
  ])("seed text %j", (text, answer) => {
    expect(parseSeedText(text)).toEqual(answer);
  });

  it("takes the newest recorded seed, the starred one first", () => {
    const rows = [
      { seedUsed: 1, createdAt: "2026-01-01T00:00:00Z" },
      { seedUsed: 3, createdAt: "2026-01-03T00:00:00Z" },
      { seedUsed: null, createdAt: "2026-01-04T00:00:00Z" },
      { seedUsed: 2, createdAt: "2026-01-02T00:00:00Z" },
    ];
    expect(latestSeed(rows)).toBe(3);
    expect(latestSeed(rows, rows[0] ?? null)).toBe(1);
    expect(latestSeed(rows, rows[2] ?? null)).toBe(3);
    expect(latestSeed([])).toBeNull();
  });
});

describe("stored choices", () => {
  it.each([
    [null, "draft", "auto"],
    ["final", "final", "auto"],
    ["FINAL", "draft", "auto"],
    ["cinema", "draft", "cinema"],
    ["huge", "draft", "auto"],
  ])("stored %s", (value, tier, size) => {
    const storage = new MemoryStorage();
    if (value !== null) {
      storage.setItem("storyboard:generation:tier", value);
      storage.setItem("storyboard:shot:size", value);
    }
    expect(readTier(storage)).toBe(tier);
    expect(readSizePreset("storyboard:shot:size", storage)).toBe(size);
  });

  it("reads the default when storage throws", () => {
    const broken = { getItem: () => { throw new Error("denied"); }, setItem: () => {} };
    expect(readTier(broken)).toBe("draft");
  });
});

describe("facts of a rendered image", () => {
  it.each([
    [1023, "1023 B"],
    [1536, "2 KB"],
    [5 * 1024 * 1024 + 100, "5.0 MB"],
    [3 * 1024 ** 3, "3.0 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(fileSizeText(bytes)).toBe(text);
  });

  const now = new Date("2026-03-10T12:00:00Z");
  it.each([
    ["2026-03-10T11:59:30Z", "just now"],
    ["2026-03-10T11:15:00Z", "45 min ago"],
    ["2026-03-10T07:00:00Z", "5 hr ago"],
    ["2026-03-09T11:00:00Z", "1 day ago"],
    ["2026-03-03T12:00:00Z", "7 days ago"],
  ])("rendered at %s is %s", (at, age) => {
    expect(renderedAge(new Date(at), now)).toBe(age);
  });

  it("keeps the last 27 characters of a long workflow id", () => {
    expect(shortWorkflowId("a".repeat(28))).toBe("a".repeat(28));
    expect(shortWorkflowId(`x${"b".repeat(28)}`)).toBe(`…${"b".repeat(27)}`);
  });

  it("drops the prompt of an uploaded image, blank texts, nameless LoRAs and non-finite numbers", () => {
    const image = {
      uploadedByUser: true,
      promptUsed: "a lantern",
      negativePromptUsed: "blur",
      seedUsed: Number.NaN,
      width: 1024,
      styleLora: " ",
      subjectLora: "elara",
      subjectLoraStrength: 0.8,
      backend: "cloud",
      workflowId: "",
      renderedAt: null,
    } as unknown as AssetReferenceImage;
    const facts = referenceImageFacts(image);
    expect(facts).toMatchObject({ prompt: null, negativePrompt: null, seed: null, width: 1024, workflowId: null, uploaded: true, referenceCount: null });
    expect(facts.loras).toEqual([{ name: "elara", strength: 0.8 }]);
  });
});
