// @vitest-environment happy-dom
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PkPreview } from "../../../../src/bindings/types";
import type { RenderEngine } from "../../../../src/features/storyboard/generation/render_engine_service";
import { backendRow, castRow, CompiledPanel, locationRow, otherProblemRow, previewHint } from "../../../../src/features/storyboard/shot/compiled_panel";
import { defaultCompiledShot } from "../../../../src/features/storyboard/shot/compiled_shot";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const pinned = (refSlots: string[], spliceable: boolean | null) => ({ steps: { draft: null, final: null }, hasTurbo: false, refSlots, spliceable });
const preview = (change: Partial<PkPreview>): PkPreview => ({ compiled: null, error: null, problem: null, predictedHeightPct: 0, refs: [], ...change });
const ref = (role: "location" | "character", assetName: string, hasStarredImage: boolean) => ({ role, assetId: assetName, assetName, hasStarredImage });

describe("the readiness checklist", () => {
  it.each([
    ["the cloud", { backend: "cloud" as const, pinnedQuality: null }, "blocking", "Compiled shots render on Your ComfyUI."],
    ["a workflow with slots", { backend: "comfyui" as const, pinnedQuality: pinned(["subject"], true) }, "blocking", "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto."],
    ["an unspliceable workflow", { backend: "comfyui" as const, pinnedQuality: pinned([], false) }, "blocking", "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto."],
    ["an unknown splice answer", { backend: "comfyui" as const, pinnedQuality: pinned([], null) }, "pending", "Checking the pinned workflow…"],
    ["Auto", { backend: "comfyui" as const, pinnedQuality: null }, "ok", "Ready on Your ComfyUI."],
  ])("backend on %s", (_name, engine, status, detail) => {
    expect(backendRow(engine)).toEqual({ label: "Backend", status, detail });
  });

  it.each([
    ["no preview", null, "pending", "No location picked yet.", "ok", "No cast in this shot."],
    ["nothing selected", preview({ problem: { type: "nothingSelected", field: "location_id" } }), "blocking", "No location picked yet.", "ok", "No cast in this shot."],
    [
      "refs with and without images",
      preview({ refs: [ref("location", "The Cracked Mug", false), ref("character", "Elara", true), ref("character", "Bram", false)] }),
      "warn",
      "The Cracked Mug has no starred plate; the place will drift between shots.",
      "warn",
      "1/2 have a starred sheet.",
    ],
    ["a missing sheet", preview({ problem: { type: "missingSheet", assetId: "a", name: "Elara" } }), "pending", "No location picked yet.", "blocking", "Elara needs a reference sheet at this scale — a figure this small can't carry described detail."],
  ])("location and cast with %s", (_name, value, locationStatus, locationDetail, castStatus, castDetail) => {
    expect(locationRow(value)).toMatchObject({ status: locationStatus, detail: locationDetail });
    expect(castRow(value)).toMatchObject({ status: castStatus, detail: castDetail });
  });

  it.each([
    ["lint with a blocking rule", preview({ problem: { type: "lintBlocked" }, error: { type: "lint", diagnostics: [{ rule: "mood" as never, field: "beat", matched: "sad", message: "warn only", suggestion: null, severity: "warn" as never }, { rule: "mood" as never, field: "beat", matched: "sad", message: "Describe an action, not a mood.", suggestion: null, severity: "block" as never }] } }), "“beat”: Describe an action, not a mood."],
    ["lint without diagnostics", preview({ problem: { type: "lintBlocked" } }), "A blocking wording rule fired — check the highlighted field above."],
    ["a stale binding", preview({ problem: { type: "staleBinding", kind: "location" } }), "This shot points at an asset that no longer exists. Pick another location."],
  ])("another problem: %s", (_name, value, detail) => {
    expect(otherProblemRow(value)?.detail).toBe(detail);
    expect(previewHint(value)).toBe(detail);
  });
});

describe("the compiled form's seed", () => {
  let host: HTMLElement;
  let root: Root;
  beforeEach(() => {
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  it.each([
    ["9007199254740992", "A seed is a whole number from 0 to 9,007,199,254,740,991.", null],
    ["-3", "A seed is a whole number from 0 to 9,007,199,254,740,991.", null],
    ["123456789", null, 123456789],
  ])("typed %s", async (typed, sentence, seed) => {
    const onCompiledChange = vi.fn();
    const engine = { backend: "comfyui", pinnedQuality: null } as unknown as RenderEngine;
    await act(async () => root.render(createElement(CompiledPanel, { shotPlan: defaultCompiledShot(), onCompiledChange, assets: [], engine, compile: { preview: null, compiling: false, error: null } })));
    const input = host.querySelector<HTMLInputElement>('input[placeholder="Random"]');
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, typed);
      input?.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(host.querySelector(".gen-error-text")?.textContent ?? null).toBe(sentence);
    expect(input?.value).toBe(typed);
    if (seed === null) expect(onCompiledChange).not.toHaveBeenCalled();
    else expect(onCompiledChange).toHaveBeenCalledWith({ ...defaultCompiledShot(), seed });
  });
});
