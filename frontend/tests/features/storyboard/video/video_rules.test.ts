import { describe, expect, it } from "vitest";
import { clampClipSecs, framesFor, snapSplit } from "../../../../src/features/storyboard/video/frame_grid";
import { DEFAULT_MOTION, motionPrompt, readMotion } from "../../../../src/features/storyboard/video/motion";
import { aspectWarning, generateGate, laneFrames, laneLengthSecs, laneSlotSecs, laneWarnings, layoutOf, passageHint, workflowBlockedReason, workflowInput, type GateInputs, type LengthInputs } from "../../../../src/features/storyboard/video/video_lanes";
import { MemoryStorage } from "../../../support/fake_ipc";
import { clipGeneration } from "../fixtures";

describe("the frame grid", () => {
  it.each([
    [0, 5],
    [0.2, 5],
    [1, 39],
    [6, 158],
    [5, 124],
    [15, 362],
  ])("%s s is %i frames", (secs, frames) => {
    expect(framesFor(secs)).toBe(frames);
    expect((frames - 5) % 17).toBe(0);
  });

  it.each([
    [undefined, 5],
    [Number.NaN, 5],
    ["7", 5],
    [0.1, 0.2],
    [40, 15],
    [7.3, 7.3],
  ])("clamps %s to %s s", (value, secs) => {
    expect(clampClipSecs(value)).toBe(secs);
  });

  it.each([
    { split: 6, passage: 12, snapped: 158 / 24 },
    { split: 0, passage: 12, snapped: 0 },
    { split: 12, passage: 12, snapped: 12 },
    { split: 11.9, passage: 12, snapped: 12 },
    { split: -1, passage: 12, snapped: 0 },
  ])("snaps a split of $split s in $passage s to $snapped", ({ split, passage, snapped }) => {
    expect(snapSplit(split, passage)).toBeCloseTo(snapped, 10);
  });
});

describe("pair layout and lane lengths", () => {
  it.each([
    { name: "a lone shot", pair: false, passage: 30, split: null, layout: "merged" },
    { name: "a pair of unknown length", pair: true, passage: null, split: null, layout: "merged" },
    { name: "12 s without a split", pair: true, passage: 12, split: null, layout: "merged" },
    { name: "21.3 s without a split", pair: true, passage: 21.3, split: null, layout: "split" },
    { name: "a stored split inside", pair: true, passage: 12, split: 6, layout: "split" },
    { name: "a stored split at the end", pair: true, passage: 12, split: 12, layout: "merged" },
    { name: "a stored split past the end", pair: true, passage: 12, split: 30, layout: "merged" },
  ] as const)("$name is $layout", ({ pair, passage, split, layout }) => {
    expect(layoutOf(pair, passage, split)).toBe(layout);
  });

  const pair = (passageSecs: number | null, storedSplit: number | null): LengthInputs => ({ isPair: true, layout: layoutOf(true, passageSecs, storedSplit), passageSecs, storedSplit, lengthSource: "manual", manualSecs: 4 });

  it("divides 21.3 s at the unsnapped half until a split is stored", () => {
    const inputs = pair(21.3, null);
    expect([laneSlotSecs("start", inputs), laneSlotSecs("end", inputs)]).toEqual([10.65, 10.65]);
    expect(laneLengthSecs("start", inputs)).toBe(10.65);
  });

  it.each([
    { name: "a merged pair covers the passage, clamped", inputs: pair(20, 20), start: 15 },
    { name: "a split pair covers its half", inputs: pair(12, 4), start: 4, end: 8 },
    { name: "a pair without narration takes the manual length", inputs: pair(null, null), start: 4 },
    { name: "a lone shot on narration", inputs: { isPair: false, layout: "merged", passageSecs: 7.5, storedSplit: null, lengthSource: "narration", manualSecs: 4 }, start: 7.5 },
    { name: "a lone shot by hand", inputs: { isPair: false, layout: "merged", passageSecs: 7.5, storedSplit: null, lengthSource: "manual", manualSecs: 4 }, start: 4 },
    { name: "a lone shot on narration that is unknown", inputs: { isPair: false, layout: "merged", passageSecs: null, storedSplit: null, lengthSource: "narration", manualSecs: 4 }, start: 4 },
  ] as const)("$name", ({ inputs, start, ...rest }) => {
    expect(laneLengthSecs("start", inputs)).toBe(start);
    if ("end" in rest) expect(laneLengthSecs("end", inputs)).toBe(rest.end);
  });

  it.each([
    { name: "merged pair", pair: true, layout: "merged", start: ["a", "b"], end: [null, null] },
    { name: "split pair", pair: true, layout: "split", start: ["a", null], end: ["b", null] },
    { name: "lone shot", pair: false, layout: "merged", start: ["a", "b"], end: ["a", "b"] },
  ] as const)("frames of a $name", ({ pair: isPair, layout, start, end }) => {
    const frames = (half: "start" | "end") => Object.values(laneFrames(half, isPair, layout, "a", "b"));
    expect(frames("start")).toEqual(start);
    if (isPair) expect(frames("end")).toEqual(end);
  });
});

describe("rendering a half", () => {
  const ready: GateInputs = { generatingHere: false, generatingOther: false, prompt: "a lamp", workflow: "img2vid", firstFrame: "g1", referenceCount: 0 };
  it.each([
    [{}, null],
    [{ generatingHere: true }, "A clip is already rendering."],
    [{ generatingOther: true }, "Rendering the other half…"],
    [{ prompt: "  " }, "Describe the motion first."],
    [{ firstFrame: null }, "Pick a start image, or switch to text-to-video."],
    [{ workflow: "txt2vid", firstFrame: null }, null],
    [{ workflow: "ref2vid" }, "Bind a character or location with a reference image, or pick another workflow."],
    [{ workflow: "ref2vid", referenceCount: 1 }, null],
  ] as const)("gate of %o is %s", (change, reason) => {
    expect(generateGate({ ...ready, ...change })).toBe(reason);
  });

  it.each([
    ["img2vid", { firstFrameGenerationId: "a", lastFrameGenerationId: "b", textOnly: false, useReferences: false }],
    ["txt2vid", { textOnly: true, useReferences: false }],
    ["ref2vid", { textOnly: true, useReferences: true }],
  ] as const)("%s sends %o", (workflow, input) => {
    expect(workflowInput(workflow, { firstFrameGenerationId: "a", lastFrameGenerationId: "b" })).toEqual(input);
  });

  it("joins the shot prompt and the motion, dropping empty parts", () => {
    expect(motionPrompt("close shot", { cameraMove: "push_in", pacing: "slow", subjectAction: " he raises the lamp ", notes: "" })).toBe("close shot, he raises the lamp, slow push-in, slow, unhurried motion");
    expect(motionPrompt("", DEFAULT_MOTION)).toBe("");
  });

  it("reads stored motion, invalid members as defaults", () => {
    const storage = new MemoryStorage();
    storage.setItem("storyboard:video:motion:s1", JSON.stringify({ cameraMove: "zoom", pacing: "brisk", subjectAction: 3, notes: "rain" }));
    storage.setItem("storyboard:video:motion:s2", "{not json");
    expect(readMotion("s1", storage)).toEqual({ cameraMove: "none", pacing: "brisk", subjectAction: "", notes: "rain" });
    expect(readMotion("s2", storage)).toEqual(DEFAULT_MOTION);
  });
});

describe("warnings", () => {
  const clip = (durationSecs: number) => clipGeneration("c", { shotId: "s", durationSecs });
  it.each([
    { name: "a slot over 15 s", inputs: { slotSecs: 18.25, chosenClip: null, manual: null }, warnings: ["The narration runs 18.3 s; the model’s maximum is 15 s, so the clip is cut to 15 s."] },
    { name: "a chosen clip off the split", inputs: { slotSecs: 6, chosenClip: clip(8), manual: null }, warnings: ["Rendered at 8.0 s; the split is now 6.0 s — re-render to match."] },
    { name: "a chosen clip within a step", inputs: { slotSecs: 6, chosenClip: clip(6.5), manual: null }, warnings: [] },
    { name: "a manual length shorter than the slot", inputs: { slotSecs: 9, chosenClip: null, manual: { narrationSecs: 9, lengthSecs: 5 } }, warnings: ["This shot’s slot is 9.0 s — a shorter clip holds its last frame in Watch."] },
    { name: "a manual length longer than the slot", inputs: { slotSecs: 3, chosenClip: null, manual: { narrationSecs: 3, lengthSecs: 5 } }, warnings: ["This shot’s slot is 3.0 s — a longer one is cut."] },
  ])("$name", ({ inputs, warnings }) => {
    expect(laneWarnings(inputs)).toEqual(warnings);
  });

  it("warns when the end frame has another aspect, only for image to video", () => {
    const wide = { width: 1280, height: 720 };
    const square = { width: 512, height: 512 };
    expect(aspectWarning("img2vid", wide, square)).toBe("The end image has a different aspect than the start image — the model stretches it onto the start image’s canvas.");
    expect(aspectWarning("img2vid", wide, { width: 1920, height: 1080 })).toBeNull();
    expect(aspectWarning("txt2vid", wide, square)).toBeNull();
  });
});

describe("the output settings", () => {
  it.each([
    ["img2vid" as const, false, 1, "This shot has no rendered still yet."],
    ["img2vid" as const, true, 0, null],
    ["ref2vid" as const, true, 0, "No character or location with a reference image is bound to this shot."],
    ["ref2vid" as const, false, 2, null],
    ["txt2vid" as const, false, 0, null],
  ])("offers %s with a still: %s and %i references, or says why not", (workflow, hasStartStill, references, reason) => {
    expect(workflowBlockedReason(workflow, hasStartStill, references)).toBe(reason);
  });

  it.each([
    [null, "split" as const, "This passage has no measured narration yet, so there is nothing to split."],
    [12, "merged" as const, "One video for the whole passage. Split it to give each half its own clip."],
    [12, "split" as const, "Where this pair turns over. Watch plays the start clip, then the end clip."],
    [20, "split" as const, "Where this pair turns over. Watch plays the start clip, then the end clip. The passage is too long for a single render."],
  ])("explains a passage of %s s laid out %s", (passage, layout, hint) => {
    expect(passageHint(passage, layout)).toBe(hint);
  });
});
