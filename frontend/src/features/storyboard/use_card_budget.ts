// How many cards a long list draws: a first batch, then more whenever the sentinel after
// the last card comes within 600 pixels of the storyboard's scrolling area.
import { startTransition, useEffect, useRef, useState, type RefObject } from "react";
import { FIRST_CARD_BUDGET, grownBudget, SENTINEL_MARGIN_PX } from "./card_budget";

export function useCardBudget(total: number): [number, RefObject<HTMLDivElement | null>] {
  const [budget, setBudget] = useState(FIRST_CARD_BUDGET);
  const sentinel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const target = sentinel.current;
    if (target === null || budget >= total || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) startTransition(() => setBudget((current) => grownBudget(current, total)));
      },
      { root: target.closest("[data-storyboard-scroll]"), rootMargin: `${SENTINEL_MARGIN_PX}px` },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [budget, total]);
  return [budget, sentinel];
}
