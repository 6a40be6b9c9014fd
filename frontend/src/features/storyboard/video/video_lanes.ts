// The rules of the video workspace that need no service: whether a pair renders one
// clip or two, what narration each half must cover, how long each clip is, which frames
// it starts and ends on, and what stops a render.
import type { ParagraphAudio, StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../../bindings/types";
import type { ParagraphEntry } from "../document_paragraphs";
import { pairSplit } from "../shot_ranges";
import { passageTracks, trackSecs } from "../watch/watch_entries";
import { clampClipSecs, differsByAStep, MAX_CLIP_SECS, oneDecimal } from "./frame_grid";

export type Half = "start" | "end";
export type Layout = "merged" | "split";
export type Workflow = "img2vid" | "txt2vid" | "ref2vid";
export type LengthSource = "manual" | "narration";

export const WORKFLOWS: ReadonlyArray<{ value: Workflow; label: string }> = [
  { value: "img2vid", label: "Image to video" },
  { value: "txt2vid", label: "Text to video" },
  { value: "ref2vid", label: "Reference to video" },
];

/** The passage's measured narration: known only when it has tracks and each has a duration. */
export function passageNarrationSecs(paragraphs: readonly ParagraphEntry[], audio: readonly ParagraphAudio[]): number | null {
  const tracks = passageTracks(paragraphs, audio);
  if (tracks.length === 0 || tracks.some((track) => track.durationSecs === null)) return null;
  return tracks.reduce((sum, track) => sum + trackSecs(track), 0);
}

export function layoutOf(isPair: boolean, passageSecs: number | null, storedSplit: number | null): Layout {
  if (!isPair || passageSecs === null) return "merged";
  if (storedSplit === null) return passageSecs <= MAX_CLIP_SECS ? "merged" : "split";
  return pairSplit(passageSecs, storedSplit) >= passageSecs ? "merged" : "split";
}

export const openHalves = (layout: Layout): Half[] => (layout === "merged" ? ["start"] : ["start", "end"]);

/** A lane's title, the same in the workspace and on the rail: a lone lane is the shot's video. */
export const laneTitle = (half: Half, laneCount: number): string => (laneCount > 1 ? (half === "start" ? "Start clip" : "End clip") : "Video");

/** Each half's share of the passage: for a pair the split and the rest, for a lone shot all of it. */
export function halfNarrationSecs(half: Half, isPair: boolean, passageSecs: number | null, storedSplit: number | null): number | null {
  if (passageSecs === null) return null;
  if (!isPair) return half === "start" ? passageSecs : null;
  const split = pairSplit(passageSecs, storedSplit);
  return half === "start" ? split : passageSecs - split;
}

export interface LengthInputs {
  isPair: boolean;
  layout: Layout;
  passageSecs: number | null;
  storedSplit: number | null;
  lengthSource: LengthSource;
  manualSecs: number;
}

/** The narration time a lane must cover: the whole passage for a merged pair, else its half. */
export function laneSlotSecs(half: Half, inputs: LengthInputs): number | null {
  if (inputs.isPair && inputs.layout === "merged") return inputs.passageSecs;
  return halfNarrationSecs(half, inputs.isPair, inputs.passageSecs, inputs.storedSplit);
}

export function laneLengthSecs(half: Half, inputs: LengthInputs): number {
  const slot = laneSlotSecs(half, inputs);
  if (inputs.isPair) return clampClipSecs(slot ?? inputs.manualSecs);
  return inputs.lengthSource === "narration" && slot !== null ? clampClipSecs(slot) : clampClipSecs(inputs.manualSecs);
}

export interface LaneFrames {
  firstFrameGenerationId: string | null;
  lastFrameGenerationId: string | null;
}

export function laneFrames(half: Half, isPair: boolean, layout: Layout, startId: string | null, endId: string | null): LaneFrames {
  if (!isPair) return { firstFrameGenerationId: startId, lastFrameGenerationId: endId };
  if (layout === "merged") return half === "start" ? { firstFrameGenerationId: startId, lastFrameGenerationId: endId } : { firstFrameGenerationId: null, lastFrameGenerationId: null };
  return { firstFrameGenerationId: half === "start" ? startId : endId, lastFrameGenerationId: null };
}

/** A shot's default frame: its chosen still when rendered, else its first rendered one. */
export function defaultStill(stills: readonly StoryboardShotGeneration[], chosenId: string | null | undefined): string | null {
  const rendered = stills.filter((still) => still.status === "rendered");
  return rendered.find((still) => still.id === chosenId)?.id ?? rendered[0]?.id ?? null;
}

export interface GateInputs {
  generatingHere: boolean;
  generatingOther: boolean;
  prompt: string;
  workflow: Workflow;
  firstFrame: string | null;
  referenceCount: number;
}

/** Why a half cannot render now, or null when it can. */
export function generateGate(inputs: GateInputs): string | null {
  if (inputs.generatingHere) return "A clip is already rendering.";
  if (inputs.generatingOther) return "Rendering the other half…";
  if (inputs.prompt.trim() === "") return "Describe the motion first.";
  if (inputs.workflow === "img2vid" && inputs.firstFrame === null) return "Pick a start image, or switch to text-to-video.";
  if (inputs.workflow === "ref2vid" && inputs.referenceCount === 0) return "Bind a character or location with a reference image, or pick another workflow.";
  return null;
}

/** Why the Output chips refuse a workflow for this shot, or null when it can be picked. */
export function workflowBlockedReason(workflow: Workflow, hasStartStill: boolean, referenceCount: number): string | null {
  if (workflow === "img2vid") return hasStartStill ? null : "This shot has no rendered still yet.";
  if (workflow === "ref2vid") return referenceCount > 0 ? null : "No character or location with a reference image is bound to this shot.";
  return null;
}

/** What the pair's passage controls do: nothing without narration, split one video, or move the turn. */
export function passageHint(passageSecs: number | null, layout: Layout): string {
  if (passageSecs === null) return "This passage has no measured narration yet, so there is nothing to split.";
  if (layout !== "split") return "One video for the whole passage. Split it to give each half its own clip.";
  return `Where this pair turns over. Watch plays the start clip, then the end clip.${passageSecs > MAX_CLIP_SECS ? " The passage is too long for a single render." : ""}`;
}

/** The workflow flags of a render. */
export function workflowInput(workflow: Workflow, frames: LaneFrames): { firstFrameGenerationId?: string | null; lastFrameGenerationId?: string | null; textOnly: boolean; useReferences: boolean } {
  if (workflow === "img2vid") return { ...frames, textOnly: false, useReferences: false };
  return { textOnly: true, useReferences: workflow === "ref2vid" };
}

/** The selected clip: the user's pick, else the chosen clip, else the first rendered one. */
export function selectedClip(clips: readonly StoryboardShotVideoGeneration[], picked: string | null, chosen: string | null | undefined): StoryboardShotVideoGeneration | null {
  return clips.find((clip) => clip.id === picked) ?? clips.find((clip) => clip.id === chosen) ?? clips.find((clip) => clip.status === "rendered") ?? null;
}

export interface WarningInputs {
  slotSecs: number | null;
  chosenClip: StoryboardShotVideoGeneration | null;
  /** A lone shot set by hand: its narration and the manual length. */
  manual: { narrationSecs: number; lengthSecs: number } | null;
}

export function laneWarnings({ slotSecs, chosenClip, manual }: WarningInputs): string[] {
  const warnings: string[] = [];
  if (slotSecs !== null && slotSecs > MAX_CLIP_SECS) warnings.push(`The narration runs ${oneDecimal(slotSecs)} s; the model’s maximum is 15 s, so the clip is cut to 15 s.`);
  const rendered = chosenClip?.status === "rendered" ? (chosenClip.durationSecs ?? null) : null;
  if (slotSecs !== null && rendered !== null && differsByAStep(rendered, slotSecs)) warnings.push(`Rendered at ${oneDecimal(rendered)} s; the split is now ${oneDecimal(slotSecs)} s — re-render to match.`);
  if (manual !== null && differsByAStep(manual.lengthSecs, manual.narrationSecs)) {
    const slot = oneDecimal(manual.narrationSecs);
    warnings.push(manual.lengthSecs < manual.narrationSecs ? `This shot’s slot is ${slot} s — a shorter clip holds its last frame in Watch.` : `This shot’s slot is ${slot} s — a longer one is cut.`);
  }
  return warnings;
}

const ASPECT_TOLERANCE = 0.01;

export function aspectWarning(workflow: Workflow, first: Pick<StoryboardShotGeneration, "width" | "height"> | null, last: Pick<StoryboardShotGeneration, "width" | "height"> | null): string | null {
  if (workflow !== "img2vid" || first === null || last === null) return null;
  const ratio = (still: Pick<StoryboardShotGeneration, "width" | "height">) => (still.width ?? 0) / (still.height ?? 1);
  if (!first.width || !first.height || !last.width || !last.height) return null;
  return Math.abs(ratio(first) - ratio(last)) > ASPECT_TOLERANCE ? "The end image has a different aspect than the start image — the model stretches it onto the start image’s canvas." : null;
}
