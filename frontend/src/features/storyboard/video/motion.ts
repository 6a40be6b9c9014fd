// How the camera and the subject move in a clip: the choices, their prompt phrases, and
// the motion kept per start shot in local storage.
export const CAMERA_MOVES = [
  { value: "none", label: "None", phrase: "" },
  { value: "static", label: "Static", phrase: "static camera, locked off" },
  { value: "push_in", label: "Push in", phrase: "slow push-in" },
  { value: "pull_back", label: "Pull back", phrase: "slow pull-back" },
  { value: "pan_left", label: "Pan left", phrase: "slow pan left" },
  { value: "pan_right", label: "Pan right", phrase: "slow pan right" },
  { value: "tilt_up", label: "Tilt up", phrase: "tilt up" },
  { value: "tilt_down", label: "Tilt down", phrase: "tilt down" },
  { value: "orbit", label: "Orbit", phrase: "slow orbit around the subject" },
  { value: "handheld", label: "Handheld", phrase: "handheld camera" },
] as const;

export const PACINGS = [
  { value: "none", label: "None", phrase: "" },
  { value: "slow", label: "Slow", phrase: "slow, unhurried motion" },
  { value: "steady", label: "Steady", phrase: "steady, natural motion" },
  { value: "brisk", label: "Brisk", phrase: "brisk, energetic motion" },
] as const;

export type CameraMove = (typeof CAMERA_MOVES)[number]["value"];
export type Pacing = (typeof PACINGS)[number]["value"];

export interface Motion {
  cameraMove: CameraMove;
  pacing: Pacing;
  subjectAction: string;
  notes: string;
}

export const DEFAULT_MOTION: Motion = { cameraMove: "none", pacing: "none", subjectAction: "", notes: "" };

export const MOTION_KEY_PREFIX = "storyboard:video:motion:";
export const DURATION_KEY = "storyboard:video:duration";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

const isCameraMove = (value: unknown): value is CameraMove => CAMERA_MOVES.some((move) => move.value === value);
const isPacing = (value: unknown): value is Pacing => PACINGS.some((pacing) => pacing.value === value);

/** The stored motion of a start shot; members that are invalid read as their defaults. */
export function readMotion(shotId: string, storage: Storage = localStorage): Motion {
  let stored: unknown = null;
  try {
    stored = JSON.parse(storage.getItem(MOTION_KEY_PREFIX + shotId) ?? "null");
  } catch {
    stored = null;
  }
  const value = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  return {
    cameraMove: isCameraMove(value.cameraMove) ? value.cameraMove : DEFAULT_MOTION.cameraMove,
    pacing: isPacing(value.pacing) ? value.pacing : DEFAULT_MOTION.pacing,
    subjectAction: typeof value.subjectAction === "string" ? value.subjectAction : "",
    notes: typeof value.notes === "string" ? value.notes : "",
  };
}

function write(storage: Storage, key: string, value: string): void {
  try {
    storage.setItem(key, value);
  } catch (error) {
    console.warn(`[VideoComposer] could not keep ${key}:`, error);
  }
}

export function writeMotion(shotId: string, motion: Motion, storage: Storage = localStorage): void {
  write(storage, MOTION_KEY_PREFIX + shotId, JSON.stringify(motion));
}

export function readManualDuration(storage: Storage = localStorage): number {
  try {
    const value = Number.parseFloat(storage.getItem(DURATION_KEY) ?? "");
    return Number.isFinite(value) ? value : 5;
  } catch {
    return 5;
  }
}

export function writeManualDuration(secs: number, storage: Storage = localStorage): void {
  write(storage, DURATION_KEY, String(secs));
}

/** The shot's prompt, then the subject action, camera, pacing and notes, empty parts dropped. */
export function motionPrompt(shotPrompt: string, motion: Motion): string {
  const camera = CAMERA_MOVES.find((move) => move.value === motion.cameraMove)?.phrase ?? "";
  const pacing = PACINGS.find((entry) => entry.value === motion.pacing)?.phrase ?? "";
  return [shotPrompt, motion.subjectAction, camera, pacing, motion.notes]
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .join(", ");
}
