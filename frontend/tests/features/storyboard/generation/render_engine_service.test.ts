import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ComfySettings, ComfyWorkflowInfo } from "../../../../src/bindings/types";
import { notifyComfySettingsChanged } from "../../../../src/features/comfy/comfy_settings_events";
import { describeEngine, RenderEngineService } from "../../../../src/features/storyboard/generation/render_engine_service";
import { VideoCapabilityService } from "../../../../src/features/storyboard/generation/video_capability";
import { installFakeIpc, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";

const settings = (change: Partial<ComfySettings> = {}): ComfySettings => ({
  enabled: true,
  baseUrl: "http://127.0.0.1:8188",
  defaultWorkflowId: null,
  defaultVideoWorkflowId: null,
  configured: true,
  minFreeBeforeRenderMb: null,
  ...change,
});

const workflow = (id: string, name: string): ComfyWorkflowInfo => ({
  id,
  name,
  sha256: "",
  createdAt: "",
  warnings: [],
  bindings: { hasPositive: true, hasNegative: false, paramsNodes: 1, refSlots: ["subject"], hasOutputTag: true, hasTurbo: true },
  profile: { family: "flux", draftSteps: 6, finalSteps: 28, verified: true },
});

let fake: FakeIpc;
let toasts: string[];
let service: RenderEngineService;
const focus = new EventTarget() as unknown as Window;

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  fake = installFakeIpc();
  service = new RenderEngineService();
});

afterEach(() => {
  service.dispose();
  vi.restoreAllMocks();
});

describe("the render engine", () => {
  it("reads the pinned workflow's steps, slots and splice answer", async () => {
    fake
      .answer("comfy_get_settings", () => settings({ defaultWorkflowId: "w1", workflowOverrides: { w1: { draftSteps: 4, finalSteps: null } } }))
      .answer("comfy_list_workflows", () => [workflow("w0", "Other"), workflow("w1", "Flux portrait")])
      .answer("comfy_workflow_spliceable", () => false);
    service.start(focus);
    await settle();
    const engine = describeEngine(service.getSnapshot(), "shot", "compiled");
    expect(engine).toMatchObject({ backend: "comfyui", badgeLabel: "via Your ComfyUI · Flux portrait", qualityHint: "Draft 4 · Final 28 for the pinned workflow." });
    expect(engine.pinnedQuality).toEqual({ steps: { draft: 4, final: 28 }, hasTurbo: true, refSlots: ["subject"], spliceable: false });
  });

  it.each([
    ["disabled", settings({ enabled: false }), "cloud", "via Tolvane Cloud", false],
    ["enabled without an address", settings({ baseUrl: " " }), "cloud", "via Tolvane Cloud", true],
    ["enabled with no pinned workflow", settings(), "comfyui", "via Your ComfyUI · Auto", false],
  ])("%s", async (_name, stored, backend, badge, needsAddress) => {
    fake.answer("comfy_get_settings", () => stored);
    service.start(focus);
    await settle();
    expect(describeEngine(service.getSnapshot(), "shot", "freeform")).toMatchObject({ backend, badgeLabel: badge, needsAddress, resolved: true });
  });

  it("reads again on focus and on the settings notice, and drops an older read's late answer", async () => {
    const answers: Array<(value: ComfySettings) => void> = [];
    fake.answer("comfy_get_settings", () => new Promise<ComfySettings>((resolve) => answers.push(resolve)));
    service.start(focus);
    (focus as unknown as EventTarget).dispatchEvent(new Event("focus"));
    notifyComfySettingsChanged();
    await settle();
    expect(fake.callsOf("comfy_get_settings")).toBe(3);
    answers[2]?.(settings({ enabled: false }));
    await settle();
    answers[0]?.(settings());
    await settle();
    expect(describeEngine(service.getSnapshot(), "shot", "freeform").backend).toBe("cloud");
  });

  it("switches by saving the fresh settings with only the flag changed", async () => {
    let stored = settings({ enabled: false, figcountEnabled: true });
    fake.answer("comfy_get_settings", () => stored).answer("comfy_save_settings", (args) => (stored = args.settings as ComfySettings));
    service.start(focus);
    await settle();
    await service.setBackend("cloud");
    expect(fake.callsOf("comfy_save_settings")).toBe(0);
    await service.setBackend("comfyui");
    expect(fake.calls.find((call) => call.name === "comfy_save_settings")?.args).toEqual({ settings: settings({ enabled: true, figcountEnabled: true }) });
    expect(describeEngine(service.getSnapshot(), "shot", "freeform").backend).toBe("comfyui");
  });

  // The shot's "Make video" follows the clip capability, which hears only the settings notice.
  it("tells the views that follow the settings when it switches", async () => {
    let stored = settings({ enabled: false });
    fake
      .answer("comfy_get_settings", () => stored)
      .answer("comfy_save_settings", (args) => (stored = args.settings as ComfySettings))
      .answer("comfy_list_installed_models", () => ({ ok: true, error: null, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [], videoCapable: true }));
    const video = new VideoCapabilityService();
    const stop = video.follow(new EventTarget() as unknown as Window);
    service.start(focus);
    await settle();
    expect(video.getSnapshot()).toMatchObject({ status: "resolved", capable: false, reason: "comfy_off" });
    await service.setBackend("comfyui");
    await settle();
    expect(video.getSnapshot()).toMatchObject({ status: "resolved", capable: true });
    await service.setBackend("cloud");
    await settle();
    expect(video.getSnapshot()).toMatchObject({ status: "resolved", capable: false, reason: "comfy_off" });
    stop();
  });

  it("says when the switch could not be saved", async () => {
    fake.answer("comfy_get_settings", () => settings({ enabled: false })).answer("comfy_save_settings", () => {
      throw "I/O error: read-only";
    });
    service.start(focus);
    await settle();
    await service.setBackend("comfyui");
    expect(toasts).toEqual(["Couldn't switch the render engine. A file operation failed. Please try again."]);
    expect(describeEngine(service.getSnapshot(), "shot", "freeform").backend).toBe("cloud");
  });
});
