import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShot, StoryboardShotVideoGeneration } from "../../../../src/bindings/types";
import type { RenderFailureOutcome } from "../../../../src/features/gpu/gpu_contention_service";
import { storyboardShots } from "../../../../src/features/storyboard/shots_service";
import { VideoComposerService } from "../../../../src/features/storyboard/video/video_composer_service";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { clipGeneration, documentReply, para, shot } from "../fixtures";

let fake: FakeIpc;
let stored: StoryboardShot[];
let clips: StoryboardShotVideoGeneration[];
let toasts: string[];
let tick: () => void;

const clip = (id: string, status: string, extra: Partial<StoryboardShotVideoGeneration> = {}) => clipGeneration(id, { status, ...extra });

function composer(outcomes: RenderFailureOutcome[] = []) {
  return new VideoComposerService("p1", "s1", {
    now: () => 1000,
    resolveRenderFailure: async () => outcomes.shift() ?? "retry",
    confirmDelete: async () => true,
    setInterval: (run) => {
      tick = run;
      return 1;
    },
    clearInterval: () => {
      tick = () => {};
    },
  });
}

async function ready(service: VideoComposerService) {
  await service.activate();
  await settle();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1" })];
  clips = [];
  tick = () => {};
  fake = installFakeIpc()
    .answer("list_storyboard_shots", () => stored)
    .answer("get_storyboard_shot", (args) => stored.find((s) => s.id === args.shotId) ?? Promise.reject("Not found: shot"))
    .answer("get_file_content_with_json", () => documentReply(para("p1", "One.")))
    .answer("list_paragraph_audio", () => [])
    .answer("list_shot_generations", () => [{ id: "g1", shotId: "s1", projectId: "p1", status: "rendered", refsUsed: 0, createdAt: "", backend: "comfyui" }])
    .answer("list_shot_video_generations", () => clips);
  storyboardShots.setProject("p1");
});

afterEach(() => {
  vi.useRealTimers();
  storyboardShots.setProject(null);
  vi.unstubAllGlobals();
});

describe("the video composer", () => {
  it("retries a refused render and gives up after 20 refusals", async () => {
    let attempts = 0;
    fake.answer("generate_shot_video", () => {
      attempts += 1;
      throw "GPU busy";
    });
    const service = composer();
    await ready(service);
    await service.generate("start", "a lamp");
    expect(attempts).toBe(20);
    expect(toasts).toEqual(["Couldn't render the clip. The render was refused 20 times in a row — the GPU never came free."]);
    expect(service.getSnapshot().lanes.start).toMatchObject({ generating: false, clips: [] });
  });

  it("stops quietly when the user does not keep waiting, and selects the newest errored clip", async () => {
    fake.answer("generate_shot_video", () => {
      clips = [clip("v-err", "error", { errorMessage: "OOM" })];
      throw "GPU busy";
    });
    const service = composer(["stop"]);
    await ready(service);
    await service.generate("start", "a lamp");
    expect(toasts).toEqual([]);
    expect(service.getSnapshot().lanes.start.selectedClipId).toBe("v-err");
  });

  it("polls clips still rendering elsewhere and adopts the finished render", async () => {
    clips = [clip("v1", "generating")];
    const service = composer();
    await ready(service);
    expect(service.selected("start")).toBeNull();
    clips = [clip("v1", "rendered")];
    tick();
    await settle();
    expect(service.selected("start")?.id).toBe("v1");
    const calls = fake.callsOf("list_shot_video_generations");
    tick();
    await settle();
    expect(fake.callsOf("list_shot_video_generations")).toBe(calls);
  });

  it("asks again about a clip rendering elsewhere every five seconds, and not sooner", async () => {
    vi.useFakeTimers();
    clips = [clip("v1", "generating")];
    const service = new VideoComposerService("p1", "s1");
    await ready(service);
    const asked = fake.callsOf("list_shot_video_generations");
    await vi.advanceTimersByTimeAsync(4_999);
    expect(fake.callsOf("list_shot_video_generations")).toBe(asked);
    await vi.advanceTimersByTimeAsync(1);
    expect(fake.callsOf("list_shot_video_generations")).toBe(asked + 1);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(fake.callsOf("list_shot_video_generations")).toBe(asked + 2);
    service.deactivate();
  });

  it("follows video progress of its shot and reloads a render it did not start", async () => {
    const service = composer();
    await ready(service);
    fake.send("comfy-progress", { generationId: "x", shotId: "s1", assetVersionId: null, stage: "running", step: 3, totalSteps: 10, queuePosition: null, message: null, kind: "video" });
    expect(service.getSnapshot().lanes.start.comfyProgress?.step).toBe(3);
    fake.send("comfy-progress", { generationId: "x", shotId: "s1", assetVersionId: null, stage: "running", step: 4, totalSteps: 10, queuePosition: null, message: null, kind: null });
    expect(service.getSnapshot().lanes.start.comfyProgress?.step).toBe(3);
    clips = [clip("x", "rendered")];
    fake.send("comfy-progress", { generationId: "x", shotId: "s1", assetVersionId: null, stage: "done", step: null, totalSteps: null, queuePosition: null, message: null, kind: "video" });
    await settle();
    expect(service.getSnapshot().lanes.start.comfyProgress).toBeNull();
    expect(service.getSnapshot().lanes.start.clips.map((c) => c.id)).toEqual(["x"]);
  });

  it("drops answers that arrive after leaving", async () => {
    let finish: (row: StoryboardShotVideoGeneration) => void = () => {};
    fake.answer("generate_shot_video", () => new Promise((resolve) => (finish = resolve)));
    const service = composer();
    await ready(service);
    const rendering = service.generate("start", "a lamp");
    await settle();
    expect(service.getSnapshot().lanes.start.clips[0]).toMatchObject({ id: "pending-1000", status: "generating", fps: 24, hasAudio: true, promptUsed: "a lamp", backend: "comfyui" });
    service.deactivate();
    finish(clip("v9", "rendered"));
    await rendering;
    expect(service.getSnapshot().lanes.start.clips.map((c) => c.id)).toEqual(["pending-1000"]);
    expect(fake.listenerCount("comfy-progress")).toBe(0);
  });

  it("deletes a clip after the question and reloads the shot when it was the chosen one", async () => {
    stored = [shot("s1", "p1", "p1", { chosenGenerationId: "g1", chosenVideoGenerationId: "v1" })];
    clips = [clip("v1", "rendered"), clip("v2", "rendered")];
    fake.answer("delete_shot_video_generation", () => null);
    const service = composer();
    await ready(service);
    const before = fake.callsOf("get_storyboard_shot");
    await service.deleteClip("start", "v1");
    expect(service.getSnapshot().lanes.start.clips.map((c) => c.id)).toEqual(["v2"]);
    expect(fake.callsOf("get_storyboard_shot")).toBe(before + 1);
  });
});
