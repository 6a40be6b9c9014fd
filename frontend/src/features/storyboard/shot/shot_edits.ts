// The edit copy of a shot: what the workspace changes before it is saved, read from the
// stored shot, compared with it, and turned into the writes that save it.
import type { ClearStoryboardShotBindingsInput, StoryboardShot, UpdateStoryboardShotInput } from "../../../bindings/types";
import { compiledShotJson, readCompiledShot, type CompiledShot } from "./compiled_shot";
import { CAMERA_HEIGHTS, FRAMINGS, PLACEMENTS, readChoice, SUBJECT_SCALES, type CameraHeight, type Framing, type Placement, type SubjectScale } from "./freeform_vocabulary";

export interface ShotEdits {
  title: string;
  beatDescription: string;
  promptText: string;
  styleId: string;
  framing: Framing;
  cameraHeight: CameraHeight;
  subjectScale: SubjectScale;
  subjectPlacement: Placement;
  subjectPose: string;
  subjectVersionId: string | null;
  subjectReferenceImageId: string | null;
  locationVersionId: string | null;
  locationReferenceImageId: string | null;
  promptkitMode: boolean;
  shotPlan: CompiledShot;
}

const id = (value: string | null | undefined): string | null => (value === undefined || value === null || value === "" ? null : value);

export function editsOf(shot: StoryboardShot): ShotEdits {
  return {
    title: shot.title,
    beatDescription: shot.beatDescription,
    promptText: shot.promptText,
    styleId: shot.styleId,
    framing: readChoice(FRAMINGS, shot.framing),
    cameraHeight: readChoice(CAMERA_HEIGHTS, shot.cameraHeight),
    subjectScale: readChoice(SUBJECT_SCALES, shot.subjectScale),
    subjectPlacement: readChoice(PLACEMENTS, shot.subjectPlacement),
    subjectPose: shot.subjectPose,
    subjectVersionId: id(shot.subjectAssetVersionId),
    subjectReferenceImageId: id(shot.subjectReferenceImageId),
    locationVersionId: id(shot.locationAssetVersionId),
    locationReferenceImageId: id(shot.locationReferenceImageId),
    promptkitMode: shot.promptkitMode,
    shotPlan: readCompiledShot(shot.promptkitShot),
  };
}

const FIELDS = ["title", "beatDescription", "promptText", "styleId", "framing", "cameraHeight", "subjectScale", "subjectPose", "subjectVersionId", "subjectReferenceImageId", "locationVersionId", "locationReferenceImageId"] as const;

export function compiledShotChanged(edits: ShotEdits, shot: StoryboardShot): boolean {
  return compiledShotJson(edits.shotPlan) !== compiledShotJson(readCompiledShot(shot.promptkitShot));
}

/** Placement and mode are written at once, so they never make a shot dirty. */
export function isDirty(edits: ShotEdits, shot: StoryboardShot): boolean {
  const stored = editsOf(shot);
  return compiledShotChanged(edits, shot) || FIELDS.some((field) => edits[field] !== stored[field]);
}

/** The bindings a save clears: a removed version, or a removed pinned image while the version stays. */
export function clearedBindings(edits: ShotEdits, shot: StoryboardShot): Omit<ClearStoryboardShotBindingsInput, "projectId" | "shotId"> | null {
  const stored = editsOf(shot);
  const subject = stored.subjectVersionId !== null && edits.subjectVersionId === null;
  const location = stored.locationVersionId !== null && edits.locationVersionId === null;
  const cleared = {
    subject,
    subjectImage: !subject && stored.subjectReferenceImageId !== null && edits.subjectReferenceImageId === null,
    location,
    locationImage: !location && stored.locationReferenceImageId !== null && edits.locationReferenceImageId === null,
  };
  return Object.values(cleared).some(Boolean) ? cleared : null;
}

/** The shot update of a save; a binding id goes with it only when it changed to a value. */
export function shotUpdate(edits: ShotEdits, shot: StoryboardShot): UpdateStoryboardShotInput {
  const stored = editsOf(shot);
  const update: UpdateStoryboardShotInput = {
    projectId: shot.projectId,
    shotId: shot.id,
    title: edits.title,
    beatDescription: edits.beatDescription,
    promptText: edits.promptText,
    styleId: edits.styleId,
    framing: edits.framing,
    cameraHeight: edits.cameraHeight,
    subjectScale: edits.subjectScale,
    subjectPose: edits.subjectPose,
  };
  const bindings = [
    ["subjectVersionId", "subjectAssetVersionId"],
    ["subjectReferenceImageId", "subjectReferenceImageId"],
    ["locationVersionId", "locationAssetVersionId"],
    ["locationReferenceImageId", "locationReferenceImageId"],
  ] as const;
  for (const [field, key] of bindings) {
    const value = edits[field];
    if (value !== null && value !== stored[field]) update[key] = value;
  }
  return update;
}
