// The clip model's frame grid: 24 frames a second, frame counts of the form 17k + 5, at
// most 15 s a clip. Lengths are snapped up onto it; two lengths within one grid step
// count as the same.
export const CLIP_FPS = 24;
export const MIN_CLIP_SECS = 0.2;
export const MAX_CLIP_SECS = 15;
export const DEFAULT_CLIP_SECS = 5;
export const GRID_STEP_SECS = 17 / CLIP_FPS;

/** A clip length within 0.2..15 s; a missing or non-numeric one is 5 s. */
export function clampClipSecs(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return DEFAULT_CLIP_SECS;
  return Math.min(Math.max(value, MIN_CLIP_SECS), MAX_CLIP_SECS);
}

/** Frames for a length: round(s × 24), at least 5, up to the next count of the form 17k + 5. */
export function framesFor(secs: number): number {
  const frames = Math.max(5, Math.round(secs * CLIP_FPS));
  return 17 * Math.ceil((frames - 5) / 17) + 5;
}

/** A pair split on the grid: 0 and the passage end stay, anything between snaps up, capped at the end. */
export function snapSplit(splitSecs: number, passageSecs: number): number {
  if (splitSecs <= 0) return 0;
  if (splitSecs >= passageSecs) return passageSecs;
  return Math.min(framesFor(splitSecs) / CLIP_FPS, passageSecs);
}

export const differsByAStep = (a: number, b: number): boolean => Math.abs(a - b) > GRID_STEP_SECS;

export const oneDecimal = (secs: number): string => secs.toFixed(1);
