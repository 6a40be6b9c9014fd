// What a user does to a rendered view. The async actions run inside act(), so React has settled
// when they return.
import { act } from "react";
import { settle } from "./fake_ipc";

/** Clicks the element, if there is one, and lets the handlers' promises run. */
export async function click(element: Element | null | undefined): Promise<void> {
  await act(async () => {
    element?.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
    await settle();
  });
}

/** Sets a field's value as typing does: through the native value setter, which React watches, then an input event. */
export function enterValue(element: HTMLInputElement | HTMLTextAreaElement, value: string): void {
  const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, value);
  element.dispatchEvent(new Event("input", { bubbles: true }));
}

/** Types into the field, if there is one. */
export async function typeInto(element: HTMLInputElement | HTMLTextAreaElement | null, value: string): Promise<void> {
  await act(async () => {
    if (element !== null) enterValue(element, value);
  });
}

/** The first button whose trimmed text or aria-label is the label. */
export function buttonLabelled(label: string, within: ParentNode = document): HTMLButtonElement | undefined {
  return [...within.querySelectorAll("button")].find((b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label);
}

/** Picks an option of a drop-down as a person does: the value, then a change event. */
export async function chooseOption(select: HTMLSelectElement | null, value: string): Promise<void> {
  await act(async () => {
    if (select === null) return;
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")?.set?.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await settle();
  });
}
