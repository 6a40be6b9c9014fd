// The compiled form of a shot, kept as JSON text in the shot record: reading it
// tolerantly, the cast's placement rules, the figure height each framing predicts, and
// the first compiled form seeded from a freeform shot.
import { isCoverSize, type CoverSize } from "../generation/output_sizes";

export const COMPILED_FRAMINGS = ["wide_establishing", "third_person", "over_shoulder", "pov", "close_two_shot", "close_single"] as const;
export const COMPILED_SCALES = ["speck", "distant", "medium", "full", "dominant"] as const;
export const COMPILED_HEIGHTS = ["ground", "chest", "eye", "high"] as const;
export const CAST_PLACEMENTS = ["left", "right", "centre", "together"] as const;

export type CompiledFraming = (typeof COMPILED_FRAMINGS)[number];
export type CompiledScale = (typeof COMPILED_SCALES)[number];
export type CompiledHeight = (typeof COMPILED_HEIGHTS)[number];
export type CastPlacement = (typeof CAST_PLACEMENTS)[number];

export interface CastMember {
  character_id: string;
  placement: CastPlacement;
  pose: string | null;
}

export interface CompiledShot {
  location_id: string;
  cast: CastMember[];
  item_ids: string[];
  beat: string;
  framing: CompiledFraming;
  subject_scale: CompiledScale;
  camera_height: CompiledHeight;
  quality: "draft" | "final";
  aspect: CoverSize | null;
  seed: number | null;
}

export const DEFAULT_SCALE: Record<CompiledFraming, CompiledScale> = {
  wide_establishing: "speck",
  third_person: "medium",
  over_shoulder: "full",
  pov: "medium",
  close_two_shot: "dominant",
  close_single: "dominant",
};

export function defaultCompiledShot(): CompiledShot {
  return { location_id: "", cast: [], item_ids: [], beat: "", framing: "wide_establishing", subject_scale: "speck", camera_height: "eye", quality: "draft", aspect: null, seed: null };
}

const oneOf = <T extends string>(list: readonly T[], value: unknown): value is T => typeof value === "string" && (list as readonly string[]).includes(value);
const textOr = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);

function readCast(value: unknown): CastMember[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((row: unknown): CastMember[] => {
    if (typeof row !== "object" || row === null) return [];
    const record = row as Record<string, unknown>;
    const pose = typeof record.pose === "string" && record.pose.trim() !== "" ? record.pose : null;
    return [{ character_id: textOr(record.character_id, ""), placement: oneOf(CAST_PLACEMENTS, record.placement) ? record.placement : "centre", pose }];
  });
}

/** A stored compiled form with every invalid field at its default; blank or unreadable text is the default form. */
export function readCompiledShot(text: string): CompiledShot {
  let parsed: unknown;
  try {
    parsed = text.trim() === "" ? {} : JSON.parse(text);
  } catch {
    parsed = {};
  }
  const record = typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  const framing = oneOf(COMPILED_FRAMINGS, record.framing) ? record.framing : "wide_establishing";
  const seed = record.seed;
  return {
    location_id: textOr(record.location_id, ""),
    cast: readCast(record.cast),
    item_ids: Array.isArray(record.item_ids) ? record.item_ids.filter((id): id is string => typeof id === "string") : [],
    beat: textOr(record.beat, ""),
    framing,
    subject_scale: oneOf(COMPILED_SCALES, record.subject_scale) ? record.subject_scale : DEFAULT_SCALE[framing],
    camera_height: oneOf(COMPILED_HEIGHTS, record.camera_height) ? record.camera_height : "eye",
    quality: record.quality === "final" ? "final" : "draft",
    aspect: isCoverSize(record.aspect) && record.aspect !== "auto" ? record.aspect : null,
    seed: typeof seed === "number" && Number.isFinite(seed) ? seed : null,
  };
}

export function compiledShotJson(shotPlan: CompiledShot): string {
  return JSON.stringify(shotPlan);
}

/** Another framing brings its own default scale. */
export function withFraming(shotPlan: CompiledShot, framing: CompiledFraming): CompiledShot {
  return { ...shotPlan, framing, subject_scale: DEFAULT_SCALE[framing] };
}

/** A new cast row, placed so that it does not take anyone's spot. */
export function addCastMember(shotPlan: CompiledShot): CompiledShot {
  if (shotPlan.cast.length === 0) return { ...shotPlan, cast: [{ character_id: "", placement: "centre", pose: null }] };
  if (shotPlan.framing === "wide_establishing") {
    const cast = shotPlan.cast.map((member) => (member.placement === "centre" ? { ...member, placement: "together" as const } : member));
    return { ...shotPlan, cast: [...cast, { character_id: "", placement: "together", pose: null }] };
  }
  const used = new Set(shotPlan.cast.map((member) => member.placement));
  const placement = (["left", "right"] as const).find((side) => !used.has(side)) ?? "together";
  return { ...shotPlan, cast: [...shotPlan.cast, { character_id: "", placement, pose: null }] };
}

/** Centre is exclusive: whoever held it takes the mover's old spot. */
export function placeCastMember(shotPlan: CompiledShot, index: number, placement: CastPlacement): CompiledShot {
  const mover = shotPlan.cast[index];
  if (mover === undefined) return shotPlan;
  const cast = shotPlan.cast.map((member, at) => {
    if (at === index) return { ...member, placement };
    if (placement === "centre" && member.placement === "centre") return { ...member, placement: mover.placement };
    return member;
  });
  return { ...shotPlan, cast };
}

const BY_SCALE: Record<CompiledScale, [number, number]> = { speck: [5, 13], distant: [14, 26], medium: [40, 65], full: [48, 70], dominant: [48, 70] };
const BY_FRAMING: Record<Exclude<CompiledFraming, "wide_establishing">, [number, number]> = {
  third_person: [70, 95],
  over_shoulder: [70, 95],
  pov: [30, 55],
  close_two_shot: [80, 100],
  close_single: [80, 100],
};

/** "figures: {size} ({lo}-{hi}% of frame)" for the framing and scale. */
export function predictedHeightLabel(framing: CompiledFraming, scale: CompiledScale): string {
  const [lo, hi] = framing === "wide_establishing" ? BY_SCALE[scale] : BY_FRAMING[framing];
  const size = hi <= 15 ? "tiny" : hi <= 30 ? "small" : hi <= 70 ? "mid-frame" : "large";
  return `figures: ${size} (${lo}-${hi}% of frame)`;
}

export function compiledFramingFor(freeformFraming: string, castSize: number): CompiledFraming {
  switch (freeformFraming) {
    case "wide":
      return "wide_establishing";
    case "medium":
      return "third_person";
    case "close":
      return castSize >= 2 ? "close_two_shot" : "close_single";
    case "pov":
      return "pov";
    case "over_shoulder":
      return "over_shoulder";
    default:
      return "wide_establishing";
  }
}

export interface SeedSource {
  framing: string;
  subjectScale: string;
  cameraHeight: string;
  /** The bound location's asset when it is structured, else null. */
  structuredLocationId: string | null;
  /** The structured subject and subject items, in order, with their freeform placement and pose. */
  structuredCast: ReadonlyArray<{ assetId: string; placement: string; pose: string }>;
}

/** The first compiled form of a freeform shot: its structured bindings and camera words carried over. */
export function seedCompiledShotFromFreeform(source: SeedSource): CompiledShot {
  const framing = compiledFramingFor(source.framing, source.structuredCast.length);
  let shotPlan: CompiledShot = {
    ...defaultCompiledShot(),
    location_id: source.structuredLocationId ?? "",
    framing,
    subject_scale: oneOf(COMPILED_SCALES, source.subjectScale) ? source.subjectScale : DEFAULT_SCALE[framing],
    camera_height: oneOf(COMPILED_HEIGHTS, source.cameraHeight) ? source.cameraHeight : "eye",
  };
  for (const member of source.structuredCast) {
    shotPlan = addCastMember(shotPlan);
    const index = shotPlan.cast.length - 1;
    shotPlan = { ...shotPlan, cast: shotPlan.cast.map((row, at) => (at === index ? { ...row, character_id: member.assetId, pose: member.pose.trim() === "" ? null : member.pose } : row)) };
    if (oneOf(CAST_PLACEMENTS, member.placement)) shotPlan = placeCastMember(shotPlan, index, member.placement);
  }
  return shotPlan;
}
