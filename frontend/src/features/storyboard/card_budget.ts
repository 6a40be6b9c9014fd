// How many shot cards each expanded chapter renders, so long storyboards draw in steps.
export const FIRST_CARD_BUDGET = 20;
export const CARD_BUDGET_STEP = 15;
export const SENTINEL_MARGIN_PX = 600;

/**
 * Each chapter with shots gets an even share of the budget (at least one card), capped
 * by its count; what is left goes to the chapters in order.
 */
export function cardQuotas(budget: number, counts: readonly number[]): number[] {
  const withShots = counts.filter((count) => count > 0).length;
  if (withShots === 0) return counts.map(() => 0);
  const base = Math.max(1, Math.floor(budget / withShots));
  const quotas = counts.map((count) => Math.min(count, base));
  let rest = budget - quotas.reduce((sum, quota) => sum + quota, 0);
  counts.forEach((count, index) => {
    if (rest <= 0) return;
    const extra = Math.min(count - (quotas[index] ?? 0), rest);
    quotas[index] = (quotas[index] ?? 0) + extra;
    rest -= extra;
  });
  return quotas;
}

/** The next budget when the sentinel comes near: 15 more, never above the total. */
export function grownBudget(budget: number, total: number): number {
  return Math.min(budget + CARD_BUDGET_STEP, total);
}
