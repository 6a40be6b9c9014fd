import { describe, expect, it } from "vitest";
import type { ComfyProgress, StoryboardShotVideoGeneration } from "../../../../src/bindings/types";
import { erroredSelection, reloadedLane } from "../../../../src/features/storyboard/video/clip_plan";
import { lanesToPoll, progressHalf } from "../../../../src/features/storyboard/video/clip_refresh";
import type { Lane } from "../../../../src/features/storyboard/video/composer_state";
import { shotFile } from "../fixtures";

const clip = (id: string, status: string): StoryboardShotVideoGeneration => ({ id, shotId: "s1", projectId: "p1", status, fps: 24, hasAudio: true, refsUsed: 0, createdAt: "", backend: "comfyui", videoFilePath: shotFile("s1", `${id}.mp4`), posterFilePath: shotFile("s1", `${id}.poster.jpg`) });
const lane = (clips: StoryboardShotVideoGeneration[], extra: Partial<Lane> = {}): Lane => ({ clips, clipsLoading: true, clipsLoadedFor: null, sequence: 1, generating: false, comfyProgress: null, selectedClipId: null, ...extra });

describe("a reloaded lane", () => {
  it.each([
    { case: "a finished pick stays", before: [clip("v1", "rendered")], picked: "v1", listed: [clip("v1", "rendered"), clip("v2", "rendered")], selected: "v1" },
    { case: "a pick that finished stays", before: [clip("v1", "generating")], picked: "v1", listed: [clip("v2", "rendered"), clip("v1", "rendered")], selected: "v1" },
    { case: "a pick still rendering gives way to the first finished clip", before: [clip("v1", "generating")], picked: "v1", listed: [clip("v1", "generating"), clip("v2", "rendered")], selected: "v2" },
    { case: "a vanished render gives way, to nothing when none finished", before: [clip("v1", "generating")], picked: "v1", listed: [clip("v2", "error")], selected: null },
    { case: "a pending pick stays", before: [clip("pending-1", "generating")], picked: "pending-1", listed: [clip("v2", "rendered")], selected: "pending-1" },
  ])("$case", ({ before, picked, listed, selected }) => {
    const next = reloadedLane(lane(before, { selectedClipId: picked }), listed, "s1");
    expect(next).toMatchObject({ clipsLoading: false, clipsLoadedFor: "s1", selectedClipId: selected });
  });

  it("keeps the placeholders ahead of the listed clips", () => {
    const next = reloadedLane(lane([clip("pending-1", "generating"), clip("old", "rendered")]), [clip("v2", "rendered")], "s1");
    expect(next.clips?.map((c) => c.id)).toEqual(["pending-1", "v2"]);
  });

  it("selects the first errored clip after a failure only when nothing is selected", () => {
    const clips = [clip("v1", "rendered"), clip("e1", "error"), clip("e2", "error")];
    expect(erroredSelection(lane(clips))).toEqual({ selectedClipId: "e1" });
    expect(erroredSelection(lane(clips, { selectedClipId: "v1" }))).toBeNull();
    expect(erroredSelection(lane([clip("v1", "rendered")]))).toBeNull();
  });
});

describe("the clip refresh", () => {
  it.each([
    { case: "a lane listing a render from elsewhere", start: lane([clip("v1", "generating")]), end: lane([clip("v2", "rendered")]), polled: ["start"] },
    { case: "both lanes", start: lane([clip("v1", "generating")]), end: lane([clip("v2", "generating")]), polled: ["start", "end"] },
    { case: "no lane while this workspace renders", start: lane([clip("pending-1", "generating")], { generating: true }), end: lane([clip("v2", "generating")]), polled: [] },
    { case: "no lane for its own placeholder", start: lane([clip("pending-1", "generating")]), end: lane([]), polled: [] },
  ])("polls $case", ({ start, end, polled }) => {
    expect(lanesToPoll({ start, end })).toEqual(polled);
  });

  const progress = (shotId: string, kind: string | null): ComfyProgress => ({ generationId: "x", shotId, assetVersionId: null, stage: "running", step: 1, totalSteps: 10, queuePosition: null, message: null, kind });
  it.each([
    { case: "the start shot", shotId: "s1", kind: "video", layout: "merged", half: "start" },
    { case: "the partner of a split pair", shotId: "s2", kind: "video", layout: "split", half: "end" },
    { case: "the partner of a merged pair", shotId: "s2", kind: "video", layout: "merged", half: "end" },
    { case: "another shot", shotId: "s9", kind: "video", layout: "split", half: null },
    { case: "a still of the start shot", shotId: "s1", kind: null, layout: "merged", half: null },
  ] as const)("routes video progress of $case", ({ shotId, kind, layout, half }) => {
    expect(progressHalf(progress(shotId, kind), layout, { start: "s1", end: "s2" })).toBe(half);
  });
});
