// @vitest-environment happy-dom
import { act, createElement } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FormField, FormSection, PkPreview } from "../../../../src/bindings/types";
import type { RenderEngine } from "../../../../src/features/storyboard/generation/render_engine_service";
import { CompiledPanel, CompiledReferenceChips } from "../../../../src/features/storyboard/shot/compiled_panel";
import { backendRow, castRow, locationRow, otherProblemRow, previewHint } from "../../../../src/features/storyboard/shot/compiled_readiness";
import { addCastMember, defaultCompiledShot, type CompiledShot } from "../../../../src/features/storyboard/shot/compiled_shot";
import { installFakeIpc, settle } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { typeInto } from "../../../support/user_actions";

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
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  const view = renderHarness();

  it.each([
    ["9007199254740992", "A seed is a whole number from 0 to 9,007,199,254,740,991.", null],
    ["-3", "A seed is a whole number from 0 to 9,007,199,254,740,991.", null],
    ["123456789", null, 123456789],
  ])("typed %s", async (typed, sentence, seed) => {
    const onCompiledChange = vi.fn();
    const engine = { backend: "comfyui", pinnedQuality: null } as unknown as RenderEngine;
    await act(async () => view.root.render(createElement(CompiledPanel, { shotPlan: defaultCompiledShot(), onCompiledChange, assets: [], engine, compile: { preview: null, compiling: false, error: null } })));
    const input = view.host.querySelector<HTMLInputElement>('input[placeholder="Random"]');
    await typeInto(input, typed);
    expect(view.host.querySelector(".gen-error-text")?.textContent ?? null).toBe(sentence);
    expect(input?.value).toBe(typed);
    if (seed === null) expect(onCompiledChange).not.toHaveBeenCalled();
    else expect(onCompiledChange).toHaveBeenCalledWith({ ...defaultCompiledShot(), seed });
  });
});

describe("the compiled form on the prompt kit's definitions", () => {
  const opt = (value: string, label: string) => ({ value, label, help: `${label} help` });
  const field = (key: string, label: string, kind: FormField["kind"], extra: Partial<FormField> = {}): FormField => ({ key, label, help: "", example: "", kind, required: false, lint_rules: [], ...extra });
  const shotSection: FormSection = {
    id: "Shot",
    title: "Shot",
    blurb: "",
    fields: [
      field("location_id", "Where", { kind: "text" }),
      field("cast", "Who", { kind: "group", fields: [field("placement", "Spot", { kind: "enum", options: [opt("left", "Stage left"), opt("centre", "Middle")] }), field("pose", "Action", { kind: "text" }, { example: "mid-stride" })] }),
      field("framing", "Lens", { kind: "enum", options: [opt("wide_establishing", "Wide establishing"), opt("pov", "Through their eyes")] }),
      field("aspect", "Frame shape", { kind: "enum", options: [opt("poster", "Tall poster")] }),
    ],
  };
  const assets = [
    { assetId: "mug", name: "The Cracked Mug", assetType: "location", structured: false },
    { assetId: "lamp", name: "Lantern", assetType: "item", structured: true },
    { assetId: "map", name: "Map", assetType: "item", structured: false },
  ];

  beforeEach(() => {
    installFakeIpc().answer("promptkit_form_spec", () => [shotSection]);
  });
  const view = renderHarness();

  async function render(shotPlan: CompiledShot, change: { preview?: PkPreview | null } = {}) {
    const onCompiledChange = vi.fn();
    const onOpen = vi.fn();
    const engine = { backend: "comfyui", pinnedQuality: null } as unknown as RenderEngine;
    await act(async () => {
      view.root.render(createElement(CompiledPanel, { shotPlan, onCompiledChange, assets, engine, compile: { preview: change.preview ?? null, compiling: false, error: null }, onOpen }));
      await settle();
    });
    return { onCompiledChange, onOpen };
  }
  const buttonNamed = (name: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent === name);
  const click = async (element: Element | undefined) => {
    expect(element).toBeDefined();
    await act(async () => element?.dispatchEvent(new MouseEvent("click", { bubbles: true })));
  };

  it("names fields and options as declared, and falls back to its own words for the rest", async () => {
    await render(addCastMember(defaultCompiledShot()));
    const labels = [...view.host.querySelectorAll(".shot-field-label")].map((label) => label.textContent);
    expect(labels).toEqual(["Where", "Who", "Items", "The beat", "Lens", "Subject scale", "Camera height", "Frame shape", "Seed"]);
    expect(buttonNamed("Stage left")).toBeDefined();
    expect(buttonNamed("Right")).toBeDefined();
    expect(buttonNamed("Through their eyes")).toBeDefined();
    expect(buttonNamed("Third person")).toBeDefined();
    expect(buttonNamed("Tall poster")).toBeDefined();
    expect(buttonNamed("Screen 16:9")).toBeDefined();
    const pose = view.host.querySelector<HTMLInputElement>('input[aria-label="Action"]');
    expect(pose?.placeholder).toBe("mid-stride");
  });

  it.each([
    ["a chosen frame shape is cleared by the project default", { ...defaultCompiledShot(), aspect: "poster" as const }, "Project default", { aspect: null }],
    ["a structured item joins the shot", defaultCompiledShot(), "Lantern", { item_ids: ["lamp"] }],
    ["a joined item leaves it", { ...defaultCompiledShot(), item_ids: ["lamp"] }, "Lantern", { item_ids: [] }],
  ])("%s", async (_name, shotPlan, chip, change) => {
    const { onCompiledChange } = await render(shotPlan);
    await click(buttonNamed(chip));
    expect(onCompiledChange).toHaveBeenCalledWith({ ...shotPlan, ...change });
  });

  it.each([
    ["an unstructured item chip", defaultCompiledShot(), null, "Map — not structured", { kind: "asset", assetId: "map" }],
    ["an unstructured chosen location", { ...defaultCompiledShot(), location_id: "mug" }, null, "The Cracked Mug isn’t structured yet — open in Library →", { kind: "asset", assetId: "mug" }],
    ["the style bible row's fix", defaultCompiledShot(), preview({ problem: { type: "missingStyleBible" } }), "Fix", { kind: "style" }],
    ["a missing sheet's fix", defaultCompiledShot(), preview({ problem: { type: "missingSheet", assetId: "elara", name: "Elara" } }), "Fix", { kind: "asset", assetId: "elara" }],
  ])("%s opens where it points", async (_name, shotPlan, value, name, target) => {
    const { onOpen } = await render(shotPlan, { preview: value });
    const all = [...view.host.querySelectorAll("button")].filter((b) => b.textContent === name);
    await click(all.at(-1));
    expect(onOpen).toHaveBeenCalledWith(target);
  });
});

describe("the compiled reference chips", () => {
  const view = renderHarness();

  it.each([
    ["no compiled result", preview({ refs: [ref("character", "Elara", true)] }), []],
    [
      "a compiled chain",
      preview({
        compiled: { prompt: "p", refs: [], width: 1, height: 1, steps: 1, guidance: 1, turbo: false, seed: null, warnings: [] },
        refs: [ref("location", "The Cracked Mug", false), ref("character", "Elara", true)],
      }),
      ["The Cracked Mug — no image", "Elara"],
    ],
  ])("with %s", async (_name, shown, chips) => {
    await act(async () => {
      view.root.render(createElement(CompiledReferenceChips, { compile: { preview: shown, compiling: false, error: null } }));
      await settle();
    });
    expect([...view.host.querySelectorAll(".gen-fact")].map((chip) => chip.textContent)).toEqual(chips);
  });
});
