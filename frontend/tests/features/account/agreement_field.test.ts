// @vitest-environment happy-dom
// The registration's agreement links open the maker's pages in the browser; where none can be
// opened the page's address is given, and selecting that address leaves the box be.
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ACCOUNT_PAGES, type AccountPage } from "../../../src/features/account/account_links";
import { AGREEMENT_UNOPENED, AgreementField } from "../../../src/features/account/agreement_field";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { click } from "../../support/user_actions";

let fake: FakeIpc;
let agreements: boolean[];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc();
  agreements = [];
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

function link(text: string): HTMLAnchorElement | undefined {
  return [...view.host.querySelectorAll("a")].find((anchor) => anchor.textContent === text);
}

describe("AgreementField", () => {
  it.each<[string, AccountPage, () => unknown, boolean]>([
    ["the EULA opens in the browser", "eula", () => null, true],
    ["the Terms of Service cannot be opened", "terms", () => {
      throw "Operation not supported";
    }, false],
    ["the Privacy Policy cannot be opened", "privacy", () => {
      throw "Operation not supported";
    }, false],
  ])("when %s", async (_case, page, opener, opens) => {
    fake.answer("plugin:opener|open_url", opener);
    await view.render(createElement(AgreementField, { agreed: false, onChange: (agreed: boolean) => agreements.push(agreed) }));
    const label = { eula: "EULA", terms: "Terms of Service", privacy: "Privacy Policy" }[page as "eula" | "terms" | "privacy"];
    await click(link(label));
    expect(fake.calls.find((call) => call.name === "plugin:opener|open_url")?.args).toEqual({ url: ACCOUNT_PAGES[page] });
    const note = view.host.querySelector("[role=status]");
    expect(note?.textContent ?? null).toBe(opens ? null : `${AGREEMENT_UNOPENED} ${ACCOUNT_PAGES[page]}`);
    if (note) {
      // Selecting the address to copy it is not an answer to the agreement.
      const before = agreements.length;
      await click(note.querySelector(".account-dialog__address"));
      expect(agreements.length).toBe(before);
    }
  });
});
