// The two arms of the Models tab and the keyboard moves of their tab list.
export type ModelsArm = "local" | "remote";

export const MODELS_ARMS: readonly ModelsArm[] = ["local", "remote"];

export const MODELS_ARM_KEY = "settings:models:arm";

export const ARM_LABELS: Record<ModelsArm, string> = { local: "Local", remote: "Remote" };

function asArm(value: string | null): ModelsArm | null {
  return MODELS_ARMS.find((arm) => arm === value) ?? null;
}

/** The stored arm; a missing, foreign or unreadable value counts as "local". */
export function readStoredArm(): ModelsArm {
  try {
    return asArm(localStorage.getItem(MODELS_ARM_KEY)) ?? "local";
  } catch {
    return "local";
  }
}

export function storeArm(arm: ModelsArm): void {
  try {
    localStorage.setItem(MODELS_ARM_KEY, arm);
  } catch {
    // Remembering the arm is a convenience; the page opens on "local" without it.
  }
}

/** The "arm" query when it names an arm, else the stored one. */
export function initialArm(query: string | null): ModelsArm {
  return asArm(query) ?? readStoredArm();
}

/** The arm a key moves to, wrapping around; null for a key that moves nothing. */
export function armAfterKey(current: ModelsArm, key: string): ModelsArm | null {
  const index = MODELS_ARMS.indexOf(current);
  const count = MODELS_ARMS.length;
  let next: number;
  if (key === "ArrowRight") next = (index + 1) % count;
  else if (key === "ArrowLeft") next = (index - 1 + count) % count;
  else if (key === "Home") next = 0;
  else if (key === "End") next = count - 1;
  else return null;
  return MODELS_ARMS[next] ?? null;
}
