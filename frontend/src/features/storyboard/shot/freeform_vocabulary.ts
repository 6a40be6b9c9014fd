// The freeform composer's camera words: the stored values, their chip labels, and the
// phrases each puts into the prompt. "none" means no wording at all.

export type Choice<T extends string> = { value: T; label: string };

export const FRAMINGS = [
  { value: "none", label: "None" },
  { value: "wide", label: "Wide" },
  { value: "medium", label: "Medium" },
  { value: "close", label: "Close" },
  { value: "pov", label: "POV" },
  { value: "over_shoulder", label: "Over shoulder" },
] as const satisfies ReadonlyArray<Choice<string>>;

export const CAMERA_HEIGHTS = [
  { value: "none", label: "None" },
  { value: "ground", label: "Ground" },
  { value: "chest", label: "Chest" },
  { value: "eye", label: "Eye level" },
  { value: "high", label: "High" },
] as const satisfies ReadonlyArray<Choice<string>>;

export const SUBJECT_SCALES = [
  { value: "none", label: "None" },
  { value: "speck", label: "Speck" },
  { value: "distant", label: "Distant" },
  { value: "medium", label: "Mid" },
  { value: "full", label: "Full" },
  { value: "dominant", label: "Dominant" },
] as const satisfies ReadonlyArray<Choice<string>>;

export const PLACEMENTS = [
  { value: "none", label: "None" },
  { value: "left", label: "Left" },
  { value: "right", label: "Right" },
  { value: "centre", label: "Center" },
  { value: "together", label: "Together" },
] as const satisfies ReadonlyArray<Choice<string>>;

export type Framing = (typeof FRAMINGS)[number]["value"];
export type CameraHeight = (typeof CAMERA_HEIGHTS)[number]["value"];
export type SubjectScale = (typeof SUBJECT_SCALES)[number]["value"];
export type Placement = (typeof PLACEMENTS)[number]["value"];

/** A stored value outside its list reads as "none". */
export function readChoice<T extends string>(choices: ReadonlyArray<Choice<T>>, value: string | null | undefined): T {
  return choices.find((choice) => choice.value === value)?.value ?? ("none" as T);
}

export function labelOf<T extends string>(choices: ReadonlyArray<Choice<T>>, value: T): string {
  return choices.find((choice) => choice.value === value)?.label ?? value;
}

export function framingPhrase(framing: Framing): string {
  if (framing === "none") return "";
  if (framing === "pov") return "POV shot";
  if (framing === "over_shoulder") return "over-the-shoulder shot";
  return `${framing} shot`;
}

const HEIGHT_PHRASES: Record<CameraHeight, string> = {
  none: "",
  ground: "low-angle shot from ground level",
  chest: "chest-level camera",
  eye: "eye-level camera",
  high: "high-angle shot",
};

export function cameraHeightPhrase(height: CameraHeight): string {
  return HEIGHT_PHRASES[height];
}

const SCALE_PHRASES: Record<Exclude<SubjectScale, "none">, [one: string, several: string]> = {
  speck: ["a single tiny distant figure, far too small for any face or clothing detail", "tiny distant figures, far too small for any face or clothing detail"],
  distant: ["a single figure small in the frame, read by silhouette and color", "figures small in the frame, read by silhouette and color"],
  medium: ["the figure at mid distance, recognizable at a glance with garments legible", "figures at mid distance, recognizable at a glance with garments legible"],
  full: ["the figure filling most of the frame height, face readable", "figures filling most of the frame height, faces readable"],
  dominant: ["a single figure dominating the frame", "figures dominating the frame"],
};

export function scalePhrase(scale: SubjectScale, figures: number): string {
  if (scale === "none" || figures === 0) return "";
  const [one, several] = SCALE_PHRASES[scale];
  return figures === 1 ? one : several;
}

const PLACEMENT_PHRASES: Record<Placement, string> = {
  none: "",
  left: "on the left of the frame",
  right: "on the right of the frame",
  centre: "at the center of the frame",
  together: "standing together",
};

export function placementPhrase(placement: Placement): string {
  return PLACEMENT_PHRASES[placement];
}

export const PLACEMENT_LETTERS: Record<Placement, string> = { none: "", left: "L", right: "R", centre: "C", together: "T" };

export const SCALE_HINTS: Record<SubjectScale, string> = {
  none: "No scale language — the prompt and framing decide.",
  speck: "Figures dwarfed by the location. Identity comes from the reference image.",
  distant: "Small in the frame, read by silhouette and color.",
  medium: "Recognizable at a glance; garments legible.",
  full: "Most of the frame height; faces readable.",
  dominant: "Fills the frame — close-ups and hero shots.",
};
