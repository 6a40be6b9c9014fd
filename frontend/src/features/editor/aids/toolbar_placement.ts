// Where the formatting toolbar floats over a selection, in the scroll container's
// coordinates: centred over the selection, kept inside the container, above the line.
export const TOOLBAR_HALF_WIDTH = 200;
export const TOOLBAR_MARGIN = 8;
export const TOOLBAR_LIFT = 50;

export interface SelectionBox {
  startLeft: number;
  endLeft: number;
  startTop: number;
}

export interface ContainerBox {
  left: number;
  top: number;
  width: number;
  scrollTop: number;
}

export function formattingToolbarPosition(selection: SelectionBox, container: ContainerBox): { x: number; y: number } {
  const middle = (selection.startLeft + selection.endLeft) / 2 - container.left;
  const low = TOOLBAR_HALF_WIDTH + TOOLBAR_MARGIN;
  const high = container.width - low;
  const x = high < low ? container.width / 2 : Math.min(Math.max(middle, low), high);
  return { x, y: selection.startTop - container.top + container.scrollTop - TOOLBAR_LIFT };
}

/**
 * The toolbar's top edge and whether it hangs below the line: above the line (its bottom edge
 * at `aboveBottom`) while it fits under the container's visible top, else just below the
 * selection's last line, so a toolbar grown by a suggestion is never cut off at the top.
 */
export function toolbarTop(aboveBottom: number, height: number, lineBottom: number, visibleTop: number): { top: number; below: boolean } {
  if (aboveBottom - height >= visibleTop) return { top: aboveBottom, below: false };
  return { top: lineBottom + TOOLBAR_MARGIN, below: true };
}
