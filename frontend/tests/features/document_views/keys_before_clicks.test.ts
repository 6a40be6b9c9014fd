// @vitest-environment happy-dom
// A click that closes a document view while keys typed into the document before it are still
// coming in: the view stays until they have come in, and its last save holds every one.
import { act, createElement, useState, type ReactElement } from "react";
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { holdClicksBehindKeys } from "../../../src/features/document_views/keys_before_clicks";
import { ScriptEditor } from "../../../src/features/screenplay/script_editor";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { inEditorFrame, storyEditor } from "./editor_frame";

let disk: { content: string; json_content: string | null };
let uninstall: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  disk = { content: "The old line.\n", json_content: null };
  installFakeIpc()
    .answer("get_file_content_with_json", () => ({ node_id: "n", version: 1, ...disk, has_json: disk.json_content !== null }))
    .answer("get_file_content", () => ({ node_id: "n", version: 1, content: disk.content }))
    .answer("watch_document_file", () => null)
    .answer("unwatch_document_file", () => null)
    .answer("save_file_with_dual_format", (args) => {
      disk = { content: args.markdownContent as string, json_content: args.jsonContent as string };
      return { node_id: "n", content: disk.content, version: 1 };
    });
  // As the application does when it starts.
  // The native side answers a call 50 ms after it is made.
  uninstall = holdClicksBehindKeys(window, { now: () => Date.now(), setTimeout: (run, ms) => setTimeout(run, ms), roundTrip: () => new Promise((resolve) => setTimeout(resolve, 50)) });
});

afterEach(() => {
  uninstall();
  vi.useRealTimers();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

// The view, and a row of the tree that opens another document in its place.
function WithTree({ document: opened }: { document: ReactElement }) {
  const [open, setOpen] = useState(true);
  return createElement("div", null, createElement("button", { type: "button", className: "tree-row", onClick: () => setOpen(false) }, "Notes.md"), open ? opened : createElement("p", { className: "notes" }, "Notes"));
}

const page = () => view.host.querySelector<HTMLElement & { editor: Editor }>(".ProseMirror");
const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

/** A key as it reaches the page: its events, and the character it puts in the document where the focus is. No view, no document: the key is lost. */
function key(character: string): void {
  const editable = page();
  if (editable === null) return;
  act(() => {
    editable.dispatchEvent(new KeyboardEvent("keydown", { key: character, bubbles: true }));
    editable.editor.view.dispatch(editable.editor.state.tr.insertText(character));
    editable.dispatchEvent(new KeyboardEvent("keyup", { key: character, bubbles: true }));
  });
}

function clickTree(): { pressed: MouseEvent } {
  const row = view.host.querySelector(".tree-row") as HTMLElement;
  const pressed = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
  act(() => {
    row.dispatchEvent(pressed);
    row.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
  });
  return { pressed };
}

const VIEWS = [
  { name: "the markdown editor", open: () => inEditorFrame(storyEditor(), "/project/p1/file/story.md"), written: "The old line.abcde\n" },
  {
    name: "the screenplay editor",
    open: () => inEditorFrame(createElement(ScriptEditor, { projectId: "p1", filePath: "act.fountain", fileName: "act.fountain", pageWidth: "none" }), "/project/p1/file/act.fountain"),
    written: "The old line.abcde\n",
  },
];

describe.each(VIEWS)("$name", ({ open, written }) => {
  async function typingAtEnd(): Promise<void> {
    await view.render(createElement(WithTree, { document: open() }));
    await wait(50);
    act(() => void page()?.editor.commands.focus("end"));
  }

  it("closes on a click only once the keys typed before it have come in, and saves them all", async () => {
    await typingAtEnd();
    key("a");
    const { pressed } = clickTree();
    // The keys typed before the click reach the page after it, each once the page took the one
    // before; the last after a pause longer than the page's idle moment, while the call is out.
    for (const [pause, late] of [[40, "b"], [40, "c"], [40, "d"], [130, "e"]] as const) {
      await wait(pause);
      key(late);
    }
    await wait(500);
    await settle();
    expect(view.host.querySelector(".notes")?.textContent).toBe("Notes");
    expect(disk.content).toBe(written);
    // The press kept the focus in the document, where the keys went.
    expect(pressed.defaultPrevented).toBe(true);
  });

  it("gives a held click again once no key has come for a second, on a page that is never idle", async () => {
    uninstall();
    // Every step of the wait comes late: something other than keys keeps the page busy.
    uninstall = holdClicksBehindKeys(window, { now: () => Date.now(), setTimeout: (run, ms) => setTimeout(run, ms + 50), roundTrip: () => new Promise((resolve) => setTimeout(resolve, 50)) });
    await typingAtEnd();
    key("a");
    clickTree();
    await wait(500);
    key("b");
    await wait(800);
    expect(view.host.querySelector(".notes")).toBeNull();
    await wait(700);
    await settle();
    expect(view.host.querySelector(".notes")?.textContent).toBe("Notes");
    expect(disk.content).toBe("The old line.ab\n");
  });

  it("closes at once on a click when no key is on its way", async () => {
    await typingAtEnd();
    key("a");
    await wait(300);
    const { pressed } = clickTree();
    expect(pressed.defaultPrevented).toBe(false);
    expect(view.host.querySelector(".notes")?.textContent).toBe("Notes");
    await settle();
    expect(disk.content).toBe("The old line.a\n");
  });
});
