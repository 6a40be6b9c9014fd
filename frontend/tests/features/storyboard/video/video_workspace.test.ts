// @vitest-environment happy-dom
import { act, createElement } from "react";
import { useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ParagraphAudio, StoryboardShot } from "../../../../src/bindings/types";
import { notifyComfySettingsChanged } from "../../../../src/features/comfy/comfy_settings_events";
import { MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { recordToasts } from "../../../support/toasts";
import { buttonLabelled, click as clickOn } from "../../../support/user_actions";
import { clipGeneration, para, paragraphAudio, shot, shotGeneration } from "../fixtures";
import { installSurfaceIpc, surfaceAt, textFile } from "../surface_harness";

let fake: FakeIpc;
let stored: StoryboardShot[];
let narration: ParagraphAudio[];
let toasts: string[];

const still = (id: string, shotId: string) => shotGeneration(id, { shotId, imagePath: `${id}.png`, width: 1280, height: 720, seedUsed: 7, createdAt: "", backend: "comfyui", promptUsed: "a lamp" });
const audio = (paragraphId: string, durationSecs: number) => paragraphAudio(paragraphId, { durationSecs });

function Where() {
  return createElement("output", { "data-path": useLocation().pathname });
}

async function mount(path: string, capable = true) {
  fake
    .answer("comfy_get_settings", () => ({ enabled: capable, baseUrl: capable ? "http://127.0.0.1:8188" : "", defaultWorkflowId: null, defaultVideoWorkflowId: null, minFreeBeforeRenderMb: null, configured: true }))
    .answer("comfy_list_installed_models", () => ({ ok: true, error: null, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [], videoCapable: true }));
  await view.render(surfaceAt(path, createElement(Where)));
  await act(async () => {
    notifyComfySettingsChanged();
    await settle();
  });
  for (let i = 0; i < 4; i += 1) await act(settle);
}

const button = (label: string) => buttonLabelled(label, view.host);
async function click(element: Element | undefined) {
  expect(element).toBeDefined();
  await clickOn(element);
  await act(settle);
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  stored = [shot("s1", "p1", "p2", { title: "", beatDescription: "She lifts the lamp", chosenGenerationId: "g1" })];
  narration = [];
  fake = installSurfaceIpc({ files: [textFile("one.md")], shots: () => stored, paragraphs: [para("p1", "One."), para("p2", "Two."), para("p3", "Three.")] })
    .answer("list_paragraph_audio", () => narration)
    .answer("list_shot_generations", (args) => (args.shotId === "s1" ? [still("g1", "s1")] : args.shotId === "s2" ? [still("g2", "s2")] : []))
    .answer("list_shot_video_generations", () => []);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const view = renderHarness();
const text = view.text;

const pairOf = (split: number | null): StoryboardShot[] => [
  shot("s1", "p1", "p2", { chosenGenerationId: "g1", pairSplitSecs: split, sortOrder: 1 }),
  shot("s2", "p1", "p2", { chosenGenerationId: "g2", anchorPosition: "end", sortOrder: 2 }),
];

describe("the video workspace", () => {
  it("says why video is unavailable when ComfyUI is off", async () => {
    await mount("/project/p1/storyboard/compose/video/s1", false);
    for (const line of ["Video workspace", "Video isn’t available", "Video renders run on your ComfyUI — enable it in Settings → Models.", "Back to shot"]) expect(text()).toContain(line);
  });

  it("says a shot that no longer exists is not found", async () => {
    await mount("/project/p1/storyboard/compose/video/gone");
    for (const line of ["Shot not found", "This shot no longer exists. It may have been deleted, or the link is stale.", "Back to Shots"]) expect(text()).toContain(line);
  });

  it("says a shot that could not be read is unreadable, not gone", async () => {
    fake.answer("get_storyboard_shot", () => Promise.reject("Database error: disk I/O error"));
    await mount("/project/p1/storyboard/compose/video/other");
    for (const line of ["Shot could not be read", "Reading it from the project failed. That does not mean it was deleted: try opening it again.", "Back to Shots"]) expect(text()).toContain(line);
    expect(text()).not.toContain("Shot not found");
  });

  it("opens a pair's end shot at its start shot", async () => {
    stored = pairOf(null);
    await mount("/project/p1/storyboard/compose/video/s2");
    expect(view.host.querySelector("output")?.getAttribute("data-path")).toBe("/project/p1/storyboard/compose/video/s1");
    expect(text()).toContain("One video for the whole passage: it starts on the start image and lands on the end image.");
  });

  it("renders a lone shot's clip from its start image and chooses it", async () => {
    const row = clipGeneration("v1", { durationSecs: 5.2, width: 832, height: 480, seedUsed: 42 });
    fake.answer("generate_shot_video", () => row).answer("set_shot_chosen_video_generation", () => null);
    await mount("/project/p1/storyboard/compose/video/s1");
    expect(text()).toContain("No clips yet. Pick a start image, describe the motion, and generate.");
    expect(button("Image to video")?.className).toContain("gen-option--on");
    expect(button("Reference to video")?.getAttribute("title")).toBe("No character or location with a reference image is bound to this shot.");
    await click(button("Push in"));
    await click(button("Generate video"));
    expect(fake.calls.find((c) => c.name === "generate_shot_video")?.args).toEqual({
      input: { projectId: "p1", shotId: "s1", prompt: "She lifts the lamp, slow push-in", durationSecs: 5, seed: null, quality: "draft", firstFrameGenerationId: "g1", lastFrameGenerationId: null, textOnly: false, useReferences: false },
    });
    expect(text()).toContain("5.2 s · 832×480 · seed 42");
    stored = [{ ...stored[0]!, chosenVideoGenerationId: "v1" }];
    await click(button("Use this clip"));
    expect(fake.calls.find((c) => c.name === "set_shot_chosen_video_generation")?.args).toEqual({ projectId: "p1", shotId: "s1", generationId: "v1" });
    expect(button("Chosen ✓")?.getAttribute("title")).toBe("Clear this shot's chosen clip");
  });

  it("drops the placeholder and says why when the render fails", async () => {
    fake.answer("generate_shot_video", () => {
      throw "Internal error: the workflow broke";
    });
    await mount("/project/p1/storyboard/compose/video/s1");
    await click(button("Generate video"));
    expect(toasts).toEqual(["Couldn't render the clip. An unexpected error occurred. Please try again."]);
    expect(text()).toContain("No clips yet.");
    expect(button("Generate video")?.hasAttribute("disabled")).toBe(false);
  });

  it("says in the lane that a clip would not play and writes why to the program's log", async () => {
    stored = [{ ...stored[0]!, chosenVideoGenerationId: "v1" }];
    fake
      .answer("list_shot_video_generations", () => [clipGeneration("v1", { durationSecs: 2 })])
      .answer("read_shot_video_generation", () => "data:video/mp4;base64,AAAA");
    vi.stubGlobal("fetch", () => Promise.reject(new Error("no asset scheme here")));
    await mount("/project/p1/storyboard/compose/video/s1");
    const player = view.host.querySelector(".vid-player");
    expect(player).not.toBeNull();
    await act(async () => {
      player?.dispatchEvent(new Event("error"));
      await settle();
    });
    for (const line of ["Couldn’t play this clip in the app.", "The clip could not be played."]) expect(text()).toContain(line);
    expect(fake.logged).toEqual([{ level: "error", text: "[VideoWorkspace] the clip v1 would not play: The clip could not be played." }]);
  });

  it("opens a 21.3 s pair split at the unsnapped half without a merge", async () => {
    stored = pairOf(null);
    narration = [audio("p1", 10), audio("p2", 11.3)];
    await mount("/project/p1/storyboard/compose/video/s1");
    expect(text()).toContain("Start clip");
    expect(text()).toContain("End clip");
    expect(text()).toContain("Two clips: each starts from its own image and covers its own half of the passage.");
    expect(text()).toContain("The passage is too long for a single render.");
    expect(button("Merge into one video")).toBeUndefined();
    expect(view.host.querySelector<HTMLInputElement>('input[aria-label="Passage split in seconds"]')?.value).toBe("10.65");
  });

  it("splits a 12 s pair on the frame grid", async () => {
    stored = pairOf(null);
    narration = [audio("p1", 5), audio("p2", 7)];
    fake.answer("set_shot_pair_split", (args) => {
      stored = pairOf(args.splitSecs as number);
      return stored[0];
    });
    await mount("/project/p1/storyboard/compose/video/s1");
    expect(text()).toContain("One video for the whole passage. Split it to give each half its own clip.");
    expect(text()).not.toContain("Start clip");
    await click(button("Split into clips"));
    expect(fake.calls.find((c) => c.name === "set_shot_pair_split")?.args).toEqual({ projectId: "p1", shotId: "s1", splitSecs: 158 / 24 });
    expect(text()).toContain("Start clip");
    expect(text()).toContain("End clip");
    expect(button("Merge into one video")).toBeDefined();
  });
});
