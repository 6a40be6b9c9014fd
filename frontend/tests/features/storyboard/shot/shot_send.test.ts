import { describe, expect, it } from "vitest";
import type { Capabilities } from "../../../../src/features/storyboard/generation/render_engine";
import { failureRetryParams, generateParams, retryParams, shownGeneration, type OutputChoices } from "../../../../src/features/storyboard/shot/shot_send";
import { shotGeneration } from "../fixtures";

const NONE: Capabilities = { style: false, size: false, qualityTier: false, cinemaPreset: false, seed: false };
const ALL: Capabilities = { style: true, size: true, qualityTier: true, cinemaPreset: true, seed: true };
const choices = (change: Partial<OutputChoices> = {}): OutputChoices => ({ mode: "freeform", prompt: "a lantern", capabilities: ALL, sizePreset: "cinema", tier: "final", lockedSeed: 7, ...change });

describe("the parameters of a new shot generation", () => {
  it.each([
    ["an engine that takes nothing but the prompt", choices({ capabilities: NONE }), { prompt: "a lantern" }],
    ["every choice the engine takes", choices(), { prompt: "a lantern", width: 1920, height: 800, seed: 7, quality: "final" }],
    ["an unlocked seed and an automatic size", choices({ lockedSeed: null, sizePreset: "auto", tier: "draft" }), { prompt: "a lantern", quality: "draft" }],
    ["cinema on an engine without it", choices({ capabilities: { ...ALL, cinemaPreset: false }, lockedSeed: null }), { prompt: "a lantern", width: 1536, height: 1024, quality: "final" }],
    ["a compiled shot", choices({ mode: "compiled", capabilities: NONE }), { prompt: "", promptkit: true }],
  ])("sends %s", (_name, input, expected) => {
    expect(generateParams(input)).toEqual(expected);
  });
});

describe("retrying a shot generation", () => {
  const current = { prompt: "today's prompt", width: 1024, height: 1024, seed: 1, quality: "draft" as const };
  it.each([
    ["keeps the row's prompt, size and seed", shotGeneration("g", { promptUsed: "a lantern", width: 640, height: 480, seedUsed: 42 }), "freeform" as const, { prompt: "a lantern", width: 640, height: 480, seed: 42, quality: "draft" }],
    ["keeps today's size and seed where the row has none", shotGeneration("g", { promptUsed: "a lantern", width: 640 }), "freeform" as const, { ...current, prompt: "a lantern" }],
    ["sends no prompt for a compiled shot", shotGeneration("g", { promptUsed: "compiled text", seedUsed: 42 }), "compiled" as const, { ...current, prompt: "", seed: 42 }],
    ["refuses a freeform row without a prompt", shotGeneration("g", { promptUsed: "  " }), "freeform" as const, null],
  ])("%s", (_name, row, mode, expected) => {
    expect(retryParams(row, current, mode)).toEqual(expected);
  });

  it("retries a failed attempt as it was, except that a compiled one takes its size from the plan", () => {
    const failed = { prompt: "a lantern", width: 640, height: 480, seed: 42 };
    expect(failureRetryParams(failed, "freeform")).toEqual(failed);
    expect(failureRetryParams(failed, "compiled")).toEqual({ prompt: "", seed: 42, promptkit: true });
  });
});

describe("the generation on the stage", () => {
  const rows = [shotGeneration("new", { status: "generating" }), shotGeneration("old"), shotGeneration("older")];
  it.each([
    ["the selected row", "older", "older"],
    ["the newest rendered row when nothing is selected", null, "old"],
    ["the newest rendered row when the selected one is gone", "deleted", "old"],
  ])("is %s", (_name, selectedId, expected) => {
    expect(shownGeneration(rows, selectedId)?.id).toBe(expected);
  });

  it("is the newest row when none rendered, and nothing for a shot without rows", () => {
    expect(shownGeneration([shotGeneration("failed", { status: "error" }), shotGeneration("earlier", { status: "error" })], null)?.id).toBe("failed");
    expect(shownGeneration([], null)).toBeNull();
  });
});
