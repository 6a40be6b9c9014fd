// Seeds as the renderers take them: whole numbers a double holds exactly, never negative.

export const MAX_SEED = Number.MAX_SAFE_INTEGER;

/** A uniformly random seed below the maximum. */
export function randomSeed(random: () => number = Math.random): number {
  return Math.floor(random() * MAX_SEED);
}

/** A typed value as a seed: null when it is no finite number, else floored into the range. */
export function typedSeed(value: number): number | null {
  if (!Number.isFinite(value)) return null;
  return Math.min(MAX_SEED, Math.max(0, Math.floor(value)));
}

const grouped = (value: number): string => value.toLocaleString("en-US");

/** Up to seven digits in full; longer seeds as their last six digits after "…". */
export function shortSeed(seed: number): string {
  const digits = String(seed);
  if (digits.length <= 7) return grouped(seed);
  const tail = digits.slice(-6);
  return `…${tail.slice(0, 3)},${tail.slice(3)}`;
}

export function groupedSeed(seed: number): string {
  return grouped(seed);
}

interface SeededRow {
  seedUsed?: number | null;
  createdAt: string;
}

/** The seed of the newest row that recorded one; a starred row, when given, comes first. */
export function latestSeed(rows: readonly SeededRow[], starred: SeededRow | null = null): number | null {
  if (starred !== null && typeof starred.seedUsed === "number") return starred.seedUsed;
  let best: SeededRow | null = null;
  for (const row of rows) {
    if (typeof row.seedUsed !== "number") continue;
    if (best === null || Date.parse(row.createdAt) > Date.parse(best.createdAt)) best = row;
  }
  return best?.seedUsed ?? null;
}

export type SeedText = { ok: true; seed: number | null } | { ok: false; error: string };

const SEED_SENTENCE = `A seed is a whole number from 0 to ${grouped(MAX_SEED)}.`;

/**
 * A seed typed as text for a record that stores it: blank is no seed; anything but plain
 * digits, or a number past what the record holds exactly, is refused with a sentence
 * rather than silently rounded into another seed.
 */
export function parseSeedText(text: string): SeedText {
  const trimmed = text.trim().replaceAll(",", "");
  if (trimmed === "") return { ok: true, seed: null };
  if (!/^\d+$/.test(trimmed)) return { ok: false, error: SEED_SENTENCE };
  const value = Number(trimmed);
  if (value > MAX_SEED) return { ok: false, error: SEED_SENTENCE };
  return { ok: true, seed: value };
}
