// @vitest-environment happy-dom
import type { Editor } from "@tiptap/core";
import { act, createElement } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { FormattingToolbar } from "../../../src/features/editor/aids/formatting_toolbar";
import { LinkShortcut } from "../../../src/features/editor/aids/link_edit";
import { answerDialog, shownDialog, watchBrowserDialogs } from "../../support/app_dialogs";
import { settle } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { click } from "../../support/user_actions";
import { headlessEditor } from "./headless_editor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});
watchBrowserDialogs();
const view = renderHarness();

/** An editor with "the page" linked to /a and its first letters selected. */
async function linkedPage(): Promise<Editor> {
  editor = await headlessEditor('<p>see <a href="https://example.org/a">the page</a></p>', { extra: [LinkShortcut] });
  editor.commands.setTextSelection({ from: 6, to: 8 });
  return editor;
}

function hrefs(of: Editor): string[] {
  const found: string[] = [];
  of.state.doc.descendants((node) => {
    for (const mark of node.marks) if (mark.type.name === "link") found.push(String(mark.attrs.href));
  });
  return found;
}

async function pressCtrlK(of: Editor): Promise<void> {
  await act(async () => {
    of.commands.keyboardShortcut("Mod-k");
    await settle();
  });
}

describe("editing a link", () => {
  it.each<[string, string | null, string, string[]]>([
    ["OK with a new URL links the whole text to it", "confirm", "https://example.org/b", ["https://example.org/b"]],
    ["OK with an empty field removes the link", "confirm", "", []],
    ["Cancel keeps the link", "cancel", "https://example.org/b", ["https://example.org/a"]],
    ["closing keeps the link", null, "", ["https://example.org/a"]],
  ])("Ctrl+K asks in the app's dialog; %s", async (_case, action, text, expected) => {
    const page = await linkedPage();
    await pressCtrlK(page);
    expect(shownDialog().field).toEqual({ label: "Enter URL:", value: "https://example.org/a" });
    await answerDialog(action, text);
    expect(hrefs(page)).toEqual(expected);
  });

  it("the toolbar's Link button asks the same question", async () => {
    const page = await linkedPage();
    await view.render(createElement(FormattingToolbar, { editor: page, projectId: undefined, x: 0, y: 0 }));
    await click(view.host.querySelector('button[title="Link (Cmd+K)"]'));
    expect(shownDialog().field).toEqual({ label: "Enter URL:", value: "https://example.org/a" });
    await answerDialog("confirm", "https://example.org/c");
    expect(hrefs(page)).toEqual(["https://example.org/c"]);
  });
});
