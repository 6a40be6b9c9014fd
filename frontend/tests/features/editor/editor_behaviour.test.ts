// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import { WordAutocomplete } from "../../../src/features/editor/aids/word_autocomplete";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { headlessEditor } from "./headless_editor";

let editor: Editor | null = null;
beforeEach(() => {
  // The test page has no layout; a caret's box is all the popup needs.
  vi.spyOn(HTMLElement.prototype, "getClientRects").mockReturnValue([] as unknown as DOMRectList);
});
afterEach(() => {
  editor?.destroy();
  editor = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Types as the view does: the text-input hook first, then the insertion. */
function type(e: Editor, text: string): void {
  for (const character of text) {
    const view = e.view;
    const { from, to } = view.state.selection;
    const handled = view.someProp("handleTextInput", (handle) => handle(view, from, to, character, () => view.state.tr.insertText(character, from, to)));
    if (handled !== true) view.dispatch(view.state.tr.insertText(character, from, to));
  }
}

function key(e: Editor, name: string): boolean {
  const view = e.view;
  const event = new KeyboardEvent("keydown", { key: name });
  return view.someProp("handleKeyDown", (handle) => handle(view, event)) === true;
}

describe("prefix autocomplete", () => {
  let ipc: FakeIpc;
  let offers: Array<[string[], string]>;

  async function setup(answer: (prefix: string) => string[]): Promise<Editor> {
    ipc = installFakeIpc().answer("autocomplete_prefix", (args) => answer(String(args.prefix)));
    offers = [];
    let words: string[] = [];
    const extension = WordAutocomplete.configure({
      onSuggestionsChange: (list, prefix) => {
        words = list;
        offers.push([list, prefix]);
      },
      highlighted: () => words[0] ?? null,
    });
    editor = await headlessEditor("<p></p>", { extra: [extension] });
    // After creation: the editor finishes creating itself on a real timer.
    vi.useFakeTimers();
    type(editor, "The ");
    await vi.advanceTimersByTimeAsync(200);
    ipc.calls.length = 0;
    return editor;
  }

  it("offers words 80 ms after typed letters, asks for at most 6, and Tab completes in the typed case", async () => {
    const e = await setup((prefix) => (prefix.toLowerCase() === "wal" ? ["walrus", "walnut"] : []));
    type(e, "Wa");
    await vi.advanceTimersByTimeAsync(200);
    expect(ipc.callsOf("autocomplete_prefix")).toBe(0);
    type(e, "l");
    await vi.advanceTimersByTimeAsync(79);
    expect(ipc.callsOf("autocomplete_prefix")).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(ipc.calls).toEqual([{ name: "autocomplete_prefix", args: { prefix: "Wal", limit: 6 } }]);
    expect(offers.at(-1)).toEqual([["walrus", "walnut"], "Wal"]);
    expect(key(e, "Tab")).toBe(true);
    expect(e.state.doc.textContent).toBe("The Walrus ");
    expect(e.state.doc.childCount).toBe(1);
    expect(offers.at(-1)).toEqual([[], ""]);
  });

  it("a newer prefix cancels the older lookup", async () => {
    const e = await setup(() => ["walrus"]);
    type(e, "wal");
    await vi.advanceTimersByTimeAsync(40);
    type(e, "r");
    await vi.advanceTimersByTimeAsync(80);
    await settle();
    expect(ipc.calls.map((call) => call.args.prefix)).toEqual(["walr"]);
  });

  it("Escape dismisses; Enter splits the block as usual and the offer closes", async () => {
    const e = await setup(() => ["walrus"]);
    type(e, "wal");
    await vi.advanceTimersByTimeAsync(80);
    await settle();
    expect(offers.at(-1)).toEqual([["walrus"], "wal"]);
    expect(key(e, "Escape")).toBe(true);
    expect(offers.at(-1)).toEqual([[], ""]);
    type(e, "r");
    await vi.advanceTimersByTimeAsync(80);
    await settle();
    expect(offers.at(-1)).toEqual([["walrus"], "walr"]);
    key(e, "Enter");
    expect(e.state.doc.childCount).toBe(2);
    expect(offers.at(-1)).toEqual([[], ""]);
  });

  it("moving the caret onto a word starts no lookup; an @handle is no prefix", async () => {
    const e = await setup(() => ["walrus"]);
    e.commands.setContent("<p>walrus and @wal</p>");
    e.commands.setTextSelection(7);
    await vi.advanceTimersByTimeAsync(200);
    expect(ipc.callsOf("autocomplete_prefix")).toBe(0);
    e.commands.setTextSelection(e.state.doc.content.size - 1);
    type(e, "x");
    await vi.advanceTimersByTimeAsync(200);
    expect(ipc.callsOf("autocomplete_prefix")).toBe(0);
  });

  it("a failed lookup offers no words and is logged", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeIpc().answer("autocomplete_prefix", () => {
      throw "index unreadable";
    });
    const shown: string[][] = [];
    editor = await headlessEditor("<p></p>", { extra: [WordAutocomplete.configure({ onSuggestionsChange: (list) => shown.push(list) })] });
    vi.useFakeTimers();
    type(editor, "walrus");
    await vi.advanceTimersByTimeAsync(200);
    await settle();
    expect(shown.filter((list) => list.length > 0)).toEqual([]);
    expect(error).toHaveBeenCalledWith("autocomplete_prefix failed:", "index unreadable");
  });
});

describe("links", () => {
  it.each<[string, MouseEventInit, string[]]>([
    ["a plain click only places the caret", {}, []],
    ["a click with Ctrl opens through the guarded opener", { ctrlKey: true }, ["https://example.org/a"]],
    ["a click with Cmd opens through the guarded opener", { metaKey: true }, ["https://example.org/a"]],
  ])("%s and never navigates", async (_name, init, opened) => {
    const open: string[] = [];
    editor = await headlessEditor('<p>see <a href="https://example.org/a">the page</a></p>', { openLink: (href) => open.push(href) });
    const anchor = editor.view.dom.querySelector("a");
    expect(anchor).not.toBeNull();
    const click = new MouseEvent("click", { bubbles: true, cancelable: true, ...init });
    anchor?.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(open).toEqual(opened);
  });

  it("typed URLs become links", async () => {
    editor = await headlessEditor("<p></p>");
    type(editor, "see https://example.org ");
    expect(editor.getJSON().content?.[0]?.content?.some((node) => node.marks?.some((mark) => mark.type === "link" && mark.attrs?.href === "https://example.org"))).toBe(true);
  });
});
