import { describe, expect, it } from "vitest";
import { menuPosition, nextEnabled } from "../../src/ui/menu_layout";

describe("menuPosition", () => {
  it.each<[string, { left: number; top: number; bottom: number }, number, "below" | "side", { left: number; top: number }]>([
    ["room below and right", { left: 100, top: 140, bottom: 100 }, 3, "below", { left: 100, top: 140 }],
    ["near the right edge", { left: 1200, top: 140, bottom: 100 }, 3, "below", { left: 1060, top: 140 }],
    ["near the bottom: above the button", { left: 100, top: 780, bottom: 740 }, 5, "below", { left: 100, top: 540 }],
    ["a submenu past the right edge flips left", { left: 1200, top: 100, bottom: 100 }, 2, "side", { left: 760, top: 100 }],
    ["a submenu near the bottom moves up", { left: 300, top: 760, bottom: 760 }, 2, "side", { left: 300, top: 720 }],
  ])("%s", (_case, anchor, count, placement, position) => {
    expect(menuPosition(anchor, count, 1280, 800, placement)).toEqual(position);
  });
});

describe("nextEnabled", () => {
  const items = [{}, { disabled: true }, { separator: true }, {}];
  it.each<[number, 1 | -1, number]>([
    [-1, 1, 0],
    [0, 1, 3],
    [3, 1, 0],
    [0, -1, 3],
    [3, -1, 0],
  ])("from %d by %d goes to %d", (from, step, to) => {
    expect(nextEnabled(items, from, step)).toBe(to);
  });

  it("finds nothing when every item is disabled", () => {
    expect(nextEnabled([{ disabled: true }], -1, 1)).toBe(-1);
  });
});
