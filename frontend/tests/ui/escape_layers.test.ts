// @vitest-environment happy-dom
// Escape over popovers and dialogs: it closes the topmost open one, wherever the focus is.
import { act, createElement, useState } from "react";
import { describe, expect, it } from "vitest";
import { PopupChip } from "../../src/features/storyboard/generation/popup_chip";
import { Modal } from "../../src/ui/modal";
import { renderHarness } from "../support/render_harness";
import { click } from "../support/user_actions";

function Screen({ dialogEscapes }: { dialogEscapes: boolean }) {
  const [dialog, setDialog] = useState(false);
  return createElement(
    "div",
    null,
    createElement(PopupChip, { label: "Output", title: "Output settings", children: createElement("button", { type: "button", onClick: () => setDialog(true) }, "Open dialog") }),
    createElement(Modal, { open: dialog, title: "Settings", closeOnEscape: dialogEscapes, onClose: () => setDialog(false), children: createElement("input", { "aria-label": "Address" }) }),
  );
}

const view = renderHarness();
const chip = () => document.querySelector('[title="Output settings"]');
const popoverOpen = () => chip()?.getAttribute("aria-expanded") === "true";
const dialogOpen = () => document.querySelector("[role=dialog]") !== null;

async function pressEscape(on: Element) {
  await act(async () => {
    on.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });
}

async function openBoth(dialogEscapes = true) {
  await view.render(createElement(Screen, { dialogEscapes }));
  await click(chip());
  await click([...document.querySelectorAll("button")].find((b) => b.textContent === "Open dialog"));
}

describe("Escape over open layers", () => {
  it("closes an open popover while the focus is elsewhere on the page", async () => {
    await view.render(createElement(Screen, { dialogEscapes: true }));
    await click(chip());
    expect(popoverOpen()).toBe(true);
    await pressEscape(document.body);
    expect(popoverOpen()).toBe(false);
  });

  it.each([
    ["inside the dialog", () => document.querySelector('input[aria-label="Address"]') as Element],
    ["outside the dialog", () => document.body],
  ])("closes the dialog above a popover first, then the popover, with the focus %s", async (_where, target) => {
    await openBoth();
    expect([dialogOpen(), popoverOpen()]).toEqual([true, true]);
    await pressEscape(target());
    expect([dialogOpen(), popoverOpen()]).toEqual([false, true]);
    await pressEscape(document.body);
    expect([dialogOpen(), popoverOpen()]).toEqual([false, false]);
  });

  it("leaves the popover under a dialog that Escape does not close", async () => {
    await openBoth(false);
    await pressEscape(document.body);
    expect([dialogOpen(), popoverOpen()]).toEqual([true, true]);
  });
});
