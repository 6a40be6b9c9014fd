// Where a chip's panel opens: above the chip (below it when there is more room there), lined
// up with the chip's left or right edge, and moved along so it stays inside the window.
const GAP = 6;
const MARGIN = 8;

interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Fixed-position coordinates: `bottom` when the panel opens above the chip, `top` when below. */
export function popupPlacement(
  anchor: Box,
  panel: { width: number; height: number },
  view: { width: number; height: number },
  align: "left" | "right",
): { left: number; top?: number; bottom?: number } {
  const wanted = align === "right" ? anchor.right - panel.width : anchor.left;
  const left = Math.max(MARGIN, Math.min(wanted, view.width - panel.width - MARGIN));
  const roomAbove = anchor.top - GAP - MARGIN;
  const roomBelow = view.height - anchor.bottom - GAP - MARGIN;
  if (panel.height <= roomAbove || roomAbove >= roomBelow) return { left, bottom: view.height - anchor.top + GAP };
  return { left, top: anchor.bottom + GAP };
}
