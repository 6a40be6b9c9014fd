// The app's own dialogs in a test: the request on screen and answers to it, with the browser's
// alert, confirm and prompt watched: a test in which any of them was called fails.
import { act } from "react";
import { afterEach, beforeEach, expect } from "vitest";
import { ConfirmService, type ConfirmRequest } from "../../src/features/shell/confirm_service";
import { settle } from "./fake_ipc";

const BROWSER_DIALOGS = ["alert", "confirm", "prompt"] as const;

/** Registers the watch on the browser's dialogs and, after each test, dismisses what is left queued. */
export function watchBrowserDialogs(): void {
  // The DOM stand-in may lack them, so each is put in place as a recorder and taken away after.
  let called: string[] = [];
  let originals: Array<PropertyDescriptor | undefined> = [];
  beforeEach(() => {
    called = [];
    originals = BROWSER_DIALOGS.map((name) => Object.getOwnPropertyDescriptor(window, name));
    for (const name of BROWSER_DIALOGS) {
      Object.defineProperty(window, name, { configurable: true, writable: true, value: () => void called.push(`window.${name}`) });
    }
  });
  afterEach(() => {
    for (let request = ConfirmService.current(); request !== null; request = ConfirmService.current()) ConfirmService.dismiss(request.id);
    BROWSER_DIALOGS.forEach((name, index) => {
      const original = originals[index];
      if (original === undefined) Reflect.deleteProperty(window, name);
      else Object.defineProperty(window, name, original);
    });
    expect(called).toEqual([]);
  });
}

/** The dialog on screen; fails the test when there is none. */
export function shownDialog(): ConfirmRequest {
  const request = ConfirmService.current();
  if (request === null) throw new Error("no dialog is shown");
  return request;
}

/** Answers the dialog on screen with an action (and a question's text), then lets the caller go on. */
export async function answerDialog(actionId: string | null, text = ""): Promise<void> {
  const { id } = shownDialog();
  await act(async () => {
    if (actionId === null) ConfirmService.dismiss(id);
    else ConfirmService.respond(id, actionId, text);
    await settle();
  });
}
