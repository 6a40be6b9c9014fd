// @vitest-environment happy-dom
import { act, createElement } from "react";
import { describe, expect, it } from "vitest";
import { ConfirmHost } from "../../../src/features/shell/confirm_host";
import { ConfirmService } from "../../../src/features/shell/confirm_service";
import { watchBrowserDialogs } from "../../support/app_dialogs";
import { settle } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click, typeInto } from "../../support/user_actions";

watchBrowserDialogs();
const view = renderHarness();

async function ask(): Promise<{ answer: Promise<string | null>; field: HTMLInputElement }> {
  await view.render(createElement(ConfirmHost));
  let answer: Promise<string | null> = Promise.resolve(null);
  await act(async () => {
    answer = ConfirmService.prompt("Link", "Enter URL:", "https://old.example");
    await settle();
  });
  const field = document.querySelector<HTMLInputElement>(".ui-modal input");
  if (field === null) throw new Error("the dialog has no text field");
  return { answer, field };
}

async function press(target: Element, key: string): Promise<void> {
  await act(async () => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
    await settle();
  });
}

describe("a question in the confirm host", () => {
  it("shows its label and the current text, focused", async () => {
    const { field } = await ask();
    expect(document.querySelector(".ui-modal__title")?.textContent).toBe("Link");
    expect(document.querySelector(`label[for="${field.id}"]`)?.textContent).toBe("Enter URL:");
    expect(field.value).toBe("https://old.example");
    expect(document.activeElement).toBe(field);
  });

  it.each<[string, (field: HTMLInputElement) => Promise<void>, string | null]>([
    ["Enter gives the typed text", (field) => press(field, "Enter"), "https://new.example"],
    ["OK gives the typed text", () => click(buttonLabelled("OK")), "https://new.example"],
    ["Escape gives nothing", (field) => press(field, "Escape"), null],
    ["Cancel gives nothing", () => click(buttonLabelled("Cancel")), null],
  ])("%s and closes the dialog", async (_case, close, expected) => {
    const { answer, field } = await ask();
    await typeInto(field, "https://new.example");
    await close(field);
    expect(await answer).toBe(expected);
    expect(document.querySelector(".ui-modal")).toBeNull();
  });
});
