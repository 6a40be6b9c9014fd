// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../../../src/bindings/types";
import { gpuContentionService } from "../../../../src/features/gpu/gpu_contention_service";
import { ConfirmService } from "../../../../src/features/shell/confirm_service";
import { ToastService } from "../../../../src/features/shell/toast_service";
import { CompositionsRail } from "../../../../src/features/storyboard/generation/compositions_rail";
import { FactsStrip } from "../../../../src/features/storyboard/generation/facts_strip";
import { GpuWaitingNotice } from "../../../../src/features/storyboard/generation/gpu_waiting_notice";
import { generationFacts } from "../../../../src/features/storyboard/generation/image_facts";
import { clipRailBridge, shotTranscriptBridge, type ClipRail } from "../../../../src/features/storyboard/generation/rail_bridges";
import { SeedControl } from "../../../../src/features/storyboard/generation/seed_control";
import { ShotGenerations } from "../../../../src/features/storyboard/generation/shot_generations";
import { installFakeIpc, refusalRejection, settle, type FakeIpc } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { clipGeneration, shotGeneration, shotTranscript as transcript } from "../fixtures";

let fake: FakeIpc;
const generation = (id: string, createdAt: string, change: Partial<StoryboardShotGeneration> = {}) => shotGeneration(id, { refsUsed: 1, createdAt, promptUsed: `prompt ${id}`, ...change });

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc();
});

afterEach(() => {
  shotTranscriptBridge.publish(null);
  clipRailBridge.publish(null);
  vi.restoreAllMocks();
});

const view = renderHarness();
const text = view.text;
const render = view.render;

describe("the compositions rail", () => {
  it("invites a workspace when none publishes", async () => {
    await render(createElement(CompositionsRail));
    expect(text()).toBe("CompositionsOpen a shot, asset or video workspace to see its compositions here.");
  });

  it("lists a shot's renders and unsent failures oldest first, with their states", async () => {
    const select = vi.fn();
    const retryFailure = vi.fn();
    shotTranscriptBridge.publish(
      transcript({
        generations: [
          generation("g3", "2026-01-03T10:00:00Z", { status: "generating" }),
          generation("g1", "2026-01-01T10:00:00Z", { refsUsed: 2 }),
          generation("g2", "2026-01-02T10:00:00Z", { status: "error", errorMessage: null, promptUsed: "" }),
        ],
        failures: [{ id: "f1", params: { prompt: "lost" }, errorMessage: "Cloud request failed with 502", createdAt: "2026-01-02T12:00:00Z" }],
        chosenId: "g1",
        progressText: "Rendering 4/20",
        select,
        retryFailure,
      }),
    );
    await render(createElement(CompositionsRail));
    const rows = [...view.host.querySelectorAll("li")].map((row) => row.textContent ?? "");
    expect(rows).toHaveLength(4);
    expect(rows[0]).toMatch(/prompt g1.*2 refs.*Shot image/);
    expect(rows[1]).toMatch(/Compiled shot.*Generation failed.*Retry/);
    expect(rows[2]).toMatch(/A network request failed\. Please check your connection and try again\..*Retry/);
    expect(rows[3]).toMatch(/prompt g3.*1 ref.*Rendering 4\/20/);
    expect(text()).toContain("¶ 3");
    await act(async () => view.host.querySelector("li")?.dispatchEvent(new MouseEvent("click", { bubbles: true })));
    expect(select).toHaveBeenCalledWith("g1");
    await act(async () => view.host.querySelectorAll("li")[2]?.querySelector("button")?.dispatchEvent(new MouseEvent("click", { bubbles: true })));
    expect(retryFailure).toHaveBeenCalledWith("f1");
  });

  it("says so when a shot has nothing yet", async () => {
    shotTranscriptBridge.publish(transcript());
    await render(createElement(CompositionsRail));
    expect(text()).toContain("Nothing generated yet. What you send below becomes the first entry here.");
  });

  const clip = (id: string) => clipGeneration(id, { durationSecs: 4.25, hasAudio: false, createdAt: "2026-01-01T00:00:00Z" });
  const rail = (first: StoryboardShotVideoGeneration[], second: StoryboardShotVideoGeneration[]): ClipRail => ({
    displayName: "¶ 3",
    lanes: [
      { title: "Start", clips: first },
      { title: "End", clips: second },
    ],
    chosenId: "c1",
    inFlightCount: 0,
    progressText: null,
    posterSrc: () => null,
  });
  it.each([
    ["no clip in either lane", rail([], []), ["No clips yet. Pick a start image, describe the motion, and generate.", "0 clips"], ["Not rendered yet."]],
    ["a clip in one lane", rail([clip("c1")], []), ["Not rendered yet.", "1 clip", "4.3s", "Chosen", "Queue idle"], ["No clips yet"]],
  ])("clips with %s", async (_name, value, shown, hidden) => {
    clipRailBridge.publish(value);
    await render(createElement(CompositionsRail));
    for (const line of shown) expect(text()).toContain(line);
    for (const line of hidden) expect(text()).not.toContain(line);
  });

  it("gives a failed clip the sentence of its cause and no control", async () => {
    const failed = [
      clip("c2"),
      { ...clip("c3"), status: "error", errorMessage: "Internal error: The clip ComfyUI returned is not a video (no video stream). Check that the workflow's output node saves a video, such as SaveVideo, then render again." },
      { ...clip("c4"), status: "error", errorMessage: null },
    ];
    clipRailBridge.publish(rail(failed, []));
    await render(createElement(CompositionsRail));
    const tiles = [...view.host.querySelectorAll("li")];
    expect(tiles.map((tile) => tile.textContent ?? "")).toEqual([
      "🎞4.3s",
      "The clip ComfyUI returned is not a video (no video stream). Check that the workflow's output node saves a video, such as SaveVideo, then render again.",
      "Failed",
    ]);
    expect(tiles.flatMap((tile) => [...tile.querySelectorAll("button")])).toEqual([]);
  });
});

describe("the facts strip", () => {
  it("rounds the stored strengths for reading", async () => {
    // Strengths are stored as 32-bit floats: 0.7 arrives as 0.699999988079071.
    const facts = generationFacts(shotGeneration("g1", { sourceStrength: Math.fround(0.7), styleLora: "ink", styleLoraStrength: Math.fround(0.85) }));
    await render(createElement(FactsStrip, { facts }));
    expect(text()).toContain("img2img 0.7");
    expect(text()).toContain("LoRA ink 0.85");
    expect(text()).not.toMatch(/\d\.\d{3}/);
  });
});

describe("the GPU surfaces", () => {
  it("shows one line per render waiting behind a chat reply", async () => {
    await render(createElement(GpuWaitingNotice));
    fake.send("gpu:waiting", { poolHost: "10.0.0.5:8188", waiting: "render_behind_chat", sinceMs: 0, timeoutMs: 1000 });
    fake.send("gpu:waiting", { poolHost: "10.0.0.6:8188", waiting: "chat_behind_render", sinceMs: 0, timeoutMs: 1000 });
    await act(settle);
    expect(text()).toBe("Waiting for the chat reply on 10.0.0.5:8188 before rendering…");
    fake.send("gpu:waiting-resolved", { poolHost: "10.0.0.5:8188" });
    await act(settle);
    expect(text()).toBe("");
  });

  it("retries a refused still only after the user chose to keep waiting", async () => {
    vi.spyOn(ToastService, "show").mockImplementation(() => "t");
    let attempts = 0;
    const record = { poolHost: "10.0.0.5:8188", detail: { reason: "waiting_on_chat", waitedS: 30 }, message: "busy", retryable: true, shotId: "s1", assetVersionId: null, generationId: null, kind: null };
    fake
      .answer("list_shot_generations", () => [])
      .answer("generate_shot_image", () => {
        attempts += 1;
        if (attempts === 1) throw refusalRejection("Render refused", record);
        return generation("ok", "2026-01-01T00:00:00Z");
      });
    const service = new ShotGenerations("p1", "s1", { resolveRenderFailure: (failure) => gpuContentionService.resolveRenderFailure(failure) });
    service.start();
    const pending = service.generate({ prompt: "p" });
    await settle();
    await settle();
    const asked = ConfirmService.current();
    expect(asked?.title).toBe("A chat reply is still streaming on 10.0.0.5:8188");
    expect(attempts).toBe(1);
    ConfirmService.respond(asked?.id ?? "", "keep_waiting");
    expect((await pending)?.id).toBe("ok");
    expect(attempts).toBe(2);
    service.dispose();
  });
});

describe("the seed control", () => {
  it.each([
    ["no seed at all", null, null, "—", true, "Unlocked. The backend picks the seed for each generation."],
    ["a latest seed", 12345678901, null, "…678,901", false, "Unlocked. The backend picks the seed for each generation."],
    ["a locked seed", 5, 1234567, "1,234,567", false, "Locked. The same seed is used for every generation until unlocked."],
  ])("with %s", async (_name, latest, locked, shown, lockDisabled, footer) => {
    const onLockChange = vi.fn();
    await render(createElement(SeedControl, { latestSeed: latest, lockedSeed: locked, onLockChange }));
    expect(view.host.querySelector(".gen-seed-value")?.textContent).toBe(shown);
    const lock = view.host.querySelector<HTMLInputElement>('input[type="checkbox"]');
    expect(lock?.disabled).toBe(lockDisabled);
    expect(text()).toContain(footer);
    expect(view.host.querySelector('input[type="number"]') !== null).toBe(locked !== null);
    if (!lockDisabled) {
      await act(async () => lock?.click());
      expect(onLockChange).toHaveBeenCalledWith(locked === null ? latest : null);
    }
  });
});
