import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Result } from "../../../../src/bindings/commands";
import type { ExportStoryboardVideoInput, ExportStoryboardVideoResult, VideoExportProgress } from "../../../../src/bindings/types";
import { SAVE_OPTIONS, VideoExportRun, type ExportRunState } from "../../../../src/features/storyboard/watch/video_export_run";

const RESULT: ExportStoryboardVideoResult = { outputPath: "/out/story.mp4", durationSecs: 12, shotCount: 2, skippedCount: 0, notes: [] };
const SHOTS = [{ chosenGenerationId: "g1", clips: [] }];

function harness(choose: () => Promise<string | null> = async () => "/out/story.mp4") {
  const inputs: ExportStoryboardVideoInput[] = [];
  const dialogs: unknown[] = [];
  let progress: ((event: VideoExportProgress) => void) | null = null;
  let finish: (result: Result<ExportStoryboardVideoResult>) => void = () => {};
  let unlistened = 0;
  const run = new VideoExportRun({
    chooseOutput: (options) => {
      dialogs.push(options);
      return choose();
    },
    exportVideo: (input) => {
      inputs.push(input);
      return new Promise((resolve) => (finish = resolve));
    },
    onProgress: async (handler) => {
      progress = handler;
      return () => (unlistened += 1);
    },
    newRunId: () => "run-1",
  });
  const states: ExportRunState[] = [];
  run.subscribe(() => states.push(run.getSnapshot()));
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { run, inputs, dialogs, states, tick, send: (event: VideoExportProgress) => progress?.(event), finish: (result: Result<ExportStoryboardVideoResult>) => finish(result), unlistened: () => unlistened };
}

describe("the storyboard video export run", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it("asks for the file, sends the run with the chosen size, follows its progress and ends done", async () => {
    const h = harness();
    const running = h.run.run("p1", SHOTS, "720p");
    await h.tick();
    expect(h.dialogs).toEqual([SAVE_OPTIONS]);
    expect(h.run.getSnapshot()).toMatchObject({ phase: "preparing", percent: 0, message: "Preparing…" });
    expect(h.inputs).toEqual([
      { projectId: "p1", outputPath: "/out/story.mp4", shots: SHOTS, runId: "run-1", options: { width: 1280, height: 720, fps: null, defaultShotSecs: 4, videoCodec: null, audioCodec: null } },
    ]);
    h.send({ stage: "encoding", percent: 40, message: "Encoding shot 1", runId: "run-1" });
    expect(h.run.getSnapshot()).toMatchObject({ phase: "encoding", percent: 40, message: "Encoding shot 1" });
    h.send({ stage: "encoding", percent: 90, runId: "run-2" });
    expect(h.run.getSnapshot().percent).toBe(40);
    h.send({ stage: "muxing", percent: 95, message: null });
    expect(h.run.getSnapshot()).toMatchObject({ phase: "preparing", percent: 95, message: "" });
    h.finish({ status: "ok", data: RESULT });
    await running;
    expect(h.run.getSnapshot()).toEqual({ phase: "done", percent: 100, message: "Export complete", result: RESULT, error: null });
    expect(h.unlistened()).toBe(1);
    h.send({ stage: "encoding", percent: 10, runId: "run-1" });
    expect(h.run.getSnapshot().phase).toBe("done");
  });

  it.each([
    { name: "a failed export shows its text", choose: async () => "/out/a.mp4", answer: { status: "error", error: "I/O error: disk full" } as const, end: { phase: "error", error: "A file operation failed. Please try again." } },
    { name: "a failing dialog shows its text", choose: () => Promise.reject(new Error("Invalid input: no file chooser")), answer: null, end: { phase: "error", error: "no file chooser" } },
    { name: "a cancelled dialog does nothing", choose: async () => null, answer: null, end: { phase: "idle", error: null } },
  ])("$name", async ({ choose, answer, end }) => {
    const h = harness(choose);
    const running = h.run.run("p1", SHOTS, "1080p");
    await h.tick();
    if (answer !== null) h.finish(answer);
    await running;
    expect(h.run.getSnapshot()).toMatchObject(end);
    if (answer === null) expect(h.inputs).toEqual([]);
  });

  it("refuses an export without shots, and a second one while one runs", async () => {
    const h = harness();
    await h.run.run("p1", [], "1080p");
    expect(h.run.getSnapshot()).toMatchObject({ phase: "error", error: "No shots with a chosen image to export." });
    expect(h.dialogs).toEqual([]);
    const first = h.run.run("p1", SHOTS, "1080p");
    await h.tick();
    await h.run.run("p1", SHOTS, "1080p");
    expect(h.inputs).toHaveLength(1);
    h.run.reset();
    expect(h.run.getSnapshot().phase).toBe("preparing");
    h.finish({ status: "ok", data: RESULT });
    await first;
    h.run.reset();
    expect(h.run.getSnapshot().phase).toBe("idle");
  });
});
