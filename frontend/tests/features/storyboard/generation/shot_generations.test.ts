import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { StoryboardShotGeneration } from "../../../../src/bindings/types";
import type { RenderFailureOutcome } from "../../../../src/features/gpu/gpu_contention_service";
import { ShotGenerations } from "../../../../src/features/storyboard/generation/shot_generations";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";
import { shotGeneration } from "../fixtures";

const row = (id: string, createdAt: string, change: Partial<StoryboardShotGeneration> = {}) => shotGeneration(id, { createdAt, ...change });

let fake: FakeIpc;
let toasts: string[];
let outcomes: RenderFailureOutcome[];
let service: ShotGenerations;

function start(stored: StoryboardShotGeneration[] = []) {
  fake.answer("list_shot_generations", () => stored);
  service = new ShotGenerations("p1", "s1", {
    now: () => 1_700_000_000_000,
    resolveRenderFailure: async () => outcomes.shift() ?? "not-a-refusal",
    imageSrc: async (generation) => `asset://${generation.id}`,
  });
  service.start();
  return settle();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  outcomes = [];
  fake = installFakeIpc();
});

afterEach(() => {
  service.dispose();
  vi.restoreAllMocks();
});

describe("the shot's generation list", () => {
  it("loads newest first and reads rendered rows only", async () => {
    await start([row("old", "2026-01-01T00:00:00Z"), row("new", "2026-01-02T00:00:00Z"), row("busy", "2026-01-01T12:00:00Z", { status: "generating" })]);
    expect(service.getSnapshot().generations.map((g) => g.id)).toEqual(["new", "busy", "old"]);
    expect(service.inFlightCount).toBe(1);
    expect(await service.getDataUrl("new")).toBe("asset://new");
    expect(await service.getDataUrl("busy")).toBeNull();
  });

  it("says when the list could not load", async () => {
    fake.answer("list_shot_generations", () => {
      throw "Database error: locked";
    });
    service = new ShotGenerations("p1", "s1");
    service.start();
    await settle();
    expect(toasts).toEqual(["Couldn't load generations. Something went wrong saving your data. Please try again."]);
    expect(service.getSnapshot().isLoading).toBe(false);
  });

  it("keeps the latest still progress of this shot until a terminal stage", async () => {
    await start();
    const send = (payload: object) => fake.send("comfy-progress", { generationId: "g", shotId: "s1", assetVersionId: null, step: null, totalSteps: null, queuePosition: null, message: null, kind: null, ...payload });
    send({ stage: "running", step: 2, totalSteps: 8 });
    expect(service.getSnapshot().progress?.step).toBe(2);
    send({ stage: "running", step: 7, totalSteps: 8, shotId: "s2" });
    send({ stage: "running", step: 5, totalSteps: 8, kind: "video" });
    expect(service.getSnapshot().progress?.step).toBe(2);
    send({ stage: "done" });
    expect(service.getSnapshot().progress).toBeNull();
  });

  it("shows the figure-count notice of this shot only", async () => {
    await start();
    const notice = (shotId: string, message: string) => fake.send("figcount-gate-notice", { generationId: "g", shotId, assetVersionId: null, expected: 2, attemptCounts: [1, 3], message });
    notice("s2", "other shot");
    notice("s1", "Expected 2 figures; every attempt counted otherwise.");
    expect(toasts).toEqual(["Expected 2 figures; every attempt counted otherwise."]);
  });

  it("stops listening when disposed", async () => {
    await start();
    service.dispose();
    expect(fake.listenerCount("comfy-progress")).toBe(0);
    expect(fake.listenerCount("figcount-gate-notice")).toBe(0);
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
  });

  it("shows a still an agent rendered for the project's shots, and keeps its own render's placeholder", async () => {
    const stored = [row("earlier", "2026-01-01T00:00:00Z")];
    await start(stored);
    fake.answer("generate_shot_image", () => new Promise(() => {}));
    void service.generate({ prompt: "a lantern" });
    await settle();
    for (const [projectId, domain] of [["p2", "shots"], ["p1", "assets"]]) fake.send("mcp-data-changed", { projectId, domain });
    await settle();
    expect(fake.callsOf("list_shot_generations")).toBe(1);
    stored.push(row("agents", "2026-01-02T00:00:00Z"));
    fake.send("mcp-data-changed", { projectId: "p1", domain: "shots" });
    await settle();
    expect(service.getSnapshot().generations.map((g) => g.id)).toEqual(["pending-1700000000000", "agents", "earlier"]);
  });
});

describe("generating a still", () => {
  it("shows a placeholder first and replaces it with the returned row", async () => {
    await start([row("earlier", "2026-01-01T00:00:00Z")]);
    let answer: (value: StoryboardShotGeneration) => void = () => {};
    fake.answer("generate_shot_image", () => new Promise((resolve) => (answer = resolve)));
    const pending = service.generate({ prompt: "a lantern", seed: 7, quality: "final" });
    await settle();
    const [placeholder] = service.getSnapshot().generations;
    expect(placeholder).toMatchObject({ id: "pending-1700000000000", status: "generating", promptUsed: "a lantern", createdAt: "2023-11-14T22:13:20.000Z" });
    expect(fake.calls.find((call) => call.name === "generate_shot_image")?.args).toEqual({ input: { projectId: "p1", shotId: "s1", prompt: "a lantern", seed: 7, quality: "final" } });
    answer(row("fresh", "2026-01-03T00:00:00Z"));
    expect((await pending)?.id).toBe("fresh");
    expect(service.getSnapshot().generations.map((g) => g.id)).toEqual(["fresh", "earlier"]);
  });

  type Case = [name: string, outcomes: RenderFailureOutcome[], succeedsOn: number | null, calls: number, toasts: string[], failure: string | null];
  const refusedError = "Invalid input: Render refused: waiting on chat";
  it.each<Case>([
    ["a plain failure", ["not-a-refusal"], null, 1, ["Couldn't generate shot. Render refused: waiting on chat"], refusedError],
    ["a refusal the user stopped", ["stop"], null, 1, [], refusedError],
    ["kept waiting twice, then rendered", ["retry", "retry"], 3, 3, [], null],
    [
      "refused twenty times",
      Array.from({ length: 20 }, () => "retry" as const),
      null,
      20,
      ["Couldn't generate shot. The render was refused 20 times in a row — the GPU never came free."],
      "The render was refused 20 times in a row — the GPU never came free.",
    ],
  ])("%s", async (_name, script, succeedsOn, calls, expectedToasts, failure) => {
    await start();
    outcomes = [...script];
    let attempt = 0;
    fake.answer("generate_shot_image", () => {
      attempt += 1;
      if (attempt === succeedsOn) return row("ok", "2026-01-03T00:00:00Z");
      throw refusedError;
    });
    const failures: string[] = [];
    const result = await service.generate({ prompt: "p" }, (error) => failures.push(error));
    expect(fake.callsOf("generate_shot_image")).toBe(calls);
    expect(toasts).toEqual(expectedToasts);
    expect(failures).toEqual(failure === null ? [] : [failure]);
    expect(result?.id ?? null).toBe(succeedsOn === null ? null : "ok");
    expect(service.getSnapshot().generations.map((g) => g.id)).toEqual(succeedsOn === null ? [] : ["ok"]);
    expect(service.getSnapshot().progress).toBeNull();
  });

  it("tells a ComfyUI that did not answer by the failure's record, not by the words around it", async () => {
    await start();
    outcomes = ["not-a-refusal"];
    const native = "Internal error: ComfyUI history request failed: No response from http://gpu.lan:8188 within 30s.";
    fake.answer("generate_shot_image", () => {
      throw rejectionWithKind(native, "unavailable", { what: "comfyui", address: "http://gpu.lan:8188", limit_s: 30 });
    });
    const failures: string[] = [];
    await service.generate({ prompt: "p" }, (error) => failures.push(error));
    expect(toasts).toEqual(["Couldn't generate shot. No response from http://gpu.lan:8188 within 30s."]);
    expect(failures).toEqual([native]);
  });

  it("ends silently when the shot closed during the render", async () => {
    await start();
    let answer: () => void = () => {};
    fake.answer("generate_shot_image", () => new Promise((_resolve, reject) => (answer = () => reject("boom"))));
    const failures: string[] = [];
    const pending = service.generate({ prompt: "p" }, (error) => failures.push(error));
    await settle();
    service.dispose();
    answer();
    expect(await pending).toBeNull();
    expect(toasts).toEqual([]);
    expect(failures).toEqual([]);
  });
});

describe("deleting a still", () => {
  it.each([
    ["succeeds", () => null, ["b"], []],
    ["fails", () => { throw "Not found: generation"; }, ["a", "b"], ["Couldn't delete generation. The requested item could not be found."]],
  ])("%s", async (_name, answer, left, expectedToasts) => {
    await start([row("a", "2026-01-02T00:00:00Z"), row("b", "2026-01-01T00:00:00Z")]);
    fake.answer("delete_shot_generation", answer);
    await service.delete("a");
    expect(fake.calls.at(-1)).toEqual({ name: "delete_shot_generation", args: { projectId: "p1", generationId: "a" } });
    expect(service.getSnapshot().generations.map((g) => g.id)).toEqual(left);
    expect(toasts).toEqual(expectedToasts);
  });
});
