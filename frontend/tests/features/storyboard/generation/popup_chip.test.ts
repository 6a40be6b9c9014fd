// @vitest-environment happy-dom
import { act, createElement, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PopupChip } from "../../../../src/features/storyboard/generation/popup_chip";
import { popupPlacement } from "../../../../src/features/storyboard/generation/popup_placement";
import { Modal } from "../../../../src/ui/modal";
import { renderHarness } from "../../../support/render_harness";

const h = createElement;

describe("where a chip's panel opens", () => {
  const view = { width: 1280, height: 800 };
  const panel = { width: 300, height: 200 };
  it.each<[string, { left: number; right: number; top: number; bottom: number }, "left" | "right", { left: number; top?: number; bottom?: number }]>([
    ["above the chip, from its left edge", { left: 400, right: 480, top: 700, bottom: 730 }, "left", { left: 400, bottom: 106 }],
    ["above the chip, from its right edge", { left: 400, right: 480, top: 700, bottom: 730 }, "right", { left: 180, bottom: 106 }],
    ["a right-aligned panel near the window's left edge stays inside", { left: 60, right: 140, top: 700, bottom: 730 }, "right", { left: 8, bottom: 106 }],
    ["a left-aligned panel near the window's right edge stays inside", { left: 1200, right: 1270, top: 700, bottom: 730 }, "left", { left: 972, bottom: 106 }],
    ["below the chip when there is no room above", { left: 400, right: 480, top: 40, bottom: 70 }, "left", { left: 400, top: 76 }],
  ])("%s", (_case, anchor, align, placement) => {
    expect(popupPlacement(anchor, panel, view, align)).toEqual(placement);
  });
});

// A chip whose panel opens a dialog, as the Output chip's "Set up ComfyUI…" does.
function ChipWithDialog() {
  const [dialogOpen, setDialogOpen] = useState(false);
  return h(
    "div",
    null,
    h(PopupChip, {
      label: "Output",
      title: "Output",
      align: "right",
      children: [
        h("button", { key: "set-up", type: "button", onClick: () => setDialogOpen(true) }, "Set up ComfyUI…"),
        h(Modal, { key: "dialog", open: dialogOpen, onClose: () => setDialogOpen(false), title: "ComfyUI (beta)", children: h("input", { "aria-label": "Instance address" }) }),
      ],
    }),
    h("p", { id: "elsewhere" }, "elsewhere"),
  );
}

describe("a chip's panel and the dialog it opens", () => {
  afterEach(() => vi.restoreAllMocks());
  const harness = renderHarness();
  const press = (target: Element) =>
    act(() => {
      target.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
      target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
      target.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
  const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === label);
  const panel = () => document.querySelector(".gen-popup-panel");
  const dialog = () => document.querySelector('[role="dialog"]');

  it("a press in the dialog keeps both open; the dialog sits above the panel, outside it; a press elsewhere closes the panel", async () => {
    await harness.render(h(ChipWithDialog));
    await press(button("Output")!);
    await press(button("Set up ComfyUI…")!);
    const address = document.querySelector('input[aria-label="Instance address"]')!;
    await press(address);
    expect(panel()).not.toBeNull();
    expect(dialog()).not.toBeNull();
    expect(panel()!.contains(dialog())).toBe(false);
    expect(dialog()!.closest(".ui-modal__backdrop")!.parentElement).toBe(document.body);

    await act(() => (dialog()!.querySelector<HTMLButtonElement>('[aria-label="Close modal"]')!.click(), undefined));
    expect(panel()).not.toBeNull();
    await press(document.getElementById("elsewhere")!);
    expect(panel()).toBeNull();
  });

  it("a right-aligned panel of a chip by the window's left edge opens inside the window, its leftmost button in reach", async () => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("gen-popup-panel") ? new DOMRect(0, 0, 300, 200) : new DOMRect(60, 700, 80, 30);
    });
    await harness.render(h(ChipWithDialog));
    await press(button("Output")!);
    const style = (panel() as HTMLElement).style;
    expect([style.left, style.bottom, style.visibility]).toEqual(["8px", `${window.innerHeight - 700 + 6}px`, ""]);
  });
});
