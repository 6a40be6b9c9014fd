// @vitest-environment happy-dom
// "Forgot Password?" opens the reset page in the browser; where none can be opened, the dialog
// gives the address to open instead of closing without a word.
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ACCOUNT_PAGES } from "../../../src/features/account/account_links";
import { BROWSER_UNAVAILABLE, ResetPasswordDialog } from "../../../src/features/account/reset_password_dialog";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click } from "../../support/user_actions";

let fake: FakeIpc;
let closed = 0;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc();
  closed = 0;
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

describe("ResetPasswordDialog", () => {
  it.each<[string, () => unknown, boolean]>([
    ["a browser opens", () => null, true],
    ["no browser can be opened", () => {
      throw "Operation not supported";
    }, false],
  ])("when %s", async (_case, opener, closes) => {
    fake.answer("plugin:opener|open_url", opener);
    await view.render(createElement(ResetPasswordDialog, { open: true, onClose: () => (closed += 1) }));
    await click(buttonLabelled("Continue"));
    expect(fake.calls.find((call) => call.name === "plugin:opener|open_url")?.args).toEqual({ url: ACCOUNT_PAGES.passwordReset });
    expect(closed).toBe(closes ? 1 : 0);
    const text = document.body.textContent ?? "";
    expect(text.includes(BROWSER_UNAVAILABLE)).toBe(!closes);
    expect(text.includes(ACCOUNT_PAGES.passwordReset)).toBe(!closes);
    if (!closes) {
      await click(buttonLabelled("Close"));
      expect(closed).toBe(1);
    }
  });
});
