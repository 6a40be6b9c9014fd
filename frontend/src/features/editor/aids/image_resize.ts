// Resizing an image by a corner handle keeps its aspect ratio and its width between
// 100 pixels and the width of the page.
export type Corner = "nw" | "ne" | "sw" | "se";
export const CORNERS: Corner[] = ["nw", "ne", "sw", "se"];

export const MIN_IMAGE_WIDTH = 100;
export const UNKNOWN_CONTENT_WIDTH = 2000;

export interface ResizeStart {
  width: number;
  height: number;
  corner: Corner;
  /** The editor content's width, or null when unknown. */
  contentWidth: number | null;
}

export function resizedImage(start: ResizeStart, dx: number): { width: number; height: number } {
  const aspect = start.width / start.height;
  const moved = start.corner === "ne" || start.corner === "se" ? start.width + dx : start.width - dx;
  const width = Math.round(Math.min(Math.max(moved, MIN_IMAGE_WIDTH), start.contentWidth ?? UNKNOWN_CONTENT_WIDTH));
  return { width, height: Math.round(width / aspect) };
}

export function cornerLabel(corner: Corner): string {
  return `Resize from ${corner.toUpperCase()} corner`;
}
