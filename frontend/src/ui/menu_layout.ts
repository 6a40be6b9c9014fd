// Placement and keyboard movement of the pop-up menu, apart from React for testing.
export const MENU_WIDTH = 220;
export const MENU_ITEM_HEIGHT = 40;

interface Anchor {
  left: number;
  top: number;
  bottom: number;
}

/** Keeps a menu of `count` items (40 px each, 220 px wide) on screen. */
export function menuPosition(anchor: Anchor, count: number, viewWidth: number, viewHeight: number, placement: "below" | "side"): { left: number; top: number } {
  const height = count * MENU_ITEM_HEIGHT;
  let left = anchor.left;
  if (left + MENU_WIDTH > viewWidth) left = placement === "side" ? anchor.left - 2 * MENU_WIDTH : viewWidth - MENU_WIDTH;
  let top = anchor.top;
  if (top + height > viewHeight) top = placement === "below" ? anchor.bottom - height : viewHeight - height;
  return { left: Math.max(0, left), top: Math.max(0, top) };
}

interface Selectable {
  disabled?: boolean;
  separator?: boolean;
}

/** The next enabled item from `from` in `step` direction, wrapping; -1 when none is enabled. */
export function nextEnabled(items: Selectable[], from: number, step: 1 | -1): number {
  const n = items.length;
  for (let k = 1; k <= n; k += 1) {
    const index = (((from + step * k) % n) + n) % n;
    const item = items[index];
    if (item !== undefined && item.disabled !== true && item.separator !== true) return index;
  }
  return -1;
}
