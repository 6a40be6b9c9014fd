// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { Slice } from "@tiptap/pm/model";
import { PasteHandling } from "../../../src/features/editor/paste_handling";
import { headlessEditor } from "./headless_editor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

interface Pasted {
  taken: boolean;
  defaultPrevented: boolean;
  overlays: Array<string | null>;
  frames: Array<() => void>;
}

async function pasteInto(plain: string, html: string): Promise<Pasted> {
  const result: Pasted = { taken: false, defaultPrevented: false, overlays: [], frames: [] };
  editor = await headlessEditor("<p>before</p>", {
    extra: [PasteHandling.configure({ setOverlay: (text) => result.overlays.push(text), nextFrame: (run) => result.frames.push(run) })],
  });
  editor.commands.setTextSelection(editor.state.doc.content.size - 1);
  const event = {
    clipboardData: { getData: (type: string) => (type === "text/plain" ? plain : type === "text/html" ? html : "") },
    preventDefault: () => (result.defaultPrevented = true),
  } as unknown as ClipboardEvent;
  const view = editor.view;
  result.taken = view.someProp("handlePaste", (handle) => handle(view, event, Slice.empty)) === true;
  return result;
}

function blocks(e: Editor): Array<[string, string]> {
  const out: Array<[string, string]> = [];
  e.state.doc.forEach((node) => out.push([node.type.name, node.textContent]));
  return out;
}

describe("paste handling", () => {
  it("a 60,000-character plain text shows the overlay first and arrives as one paragraph", async () => {
    const line = "a line of pasted prose that runs on\n";
    const plain = line.repeat(Math.ceil(60000 / line.length));
    const pasted = await pasteInto(plain, "");
    expect(pasted.taken).toBe(true);
    expect(pasted.defaultPrevented).toBe(true);
    expect(pasted.overlays).toEqual(["Processing large paste..."]);
    expect(editor?.state.doc.childCount).toBe(1);
    for (const frame of pasted.frames) frame();
    expect(pasted.overlays).toEqual(["Processing large paste...", null]);
    const all = blocks(editor!);
    expect(all).toHaveLength(2);
    expect(all[1]?.[0]).toBe("paragraph");
    expect(all[1]?.[1]).not.toContain("\n");
    expect(all[1]?.[1].startsWith("a line of pasted prose that runs on a line")).toBe(true);
  });

  it("a short text with a blank line goes through the markdown reader: a paragraph per line", async () => {
    const pasted = await pasteInto("first line\nsecond line\n\n## third", "<p>ignored</p>");
    expect(pasted.taken).toBe(true);
    expect(pasted.overlays).toEqual([]);
    for (const frame of pasted.frames) frame();
    // A heading at the end gets an empty paragraph after it to type into.
    expect(blocks(editor!).filter(([, text]) => text !== "")).toEqual([
      ["paragraph", "before"],
      ["paragraph", "first line"],
      ["paragraph", "second line"],
      ["heading", "third"],
    ]);
  });

  it("a plain short paste is left to the editor", async () => {
    const pasted = await pasteInto("just words", "<b>just words</b>");
    expect(pasted).toMatchObject({ taken: false, defaultPrevented: false, overlays: [], frames: [] });
  });

  it("the editor's own paste of HTML is cleaned first", async () => {
    editor = await headlessEditor("<p></p>", { extra: [PasteHandling] });
    editor.view.pasteHTML("<pre>\u201CQuoted,\u201D she wrote.\n\nNext part</pre>");
    expect(blocks(editor).filter(([, text]) => text !== "")).toEqual([
      ["paragraph", '"Quoted," she wrote.'],
      ["paragraph", "Next part"],
    ]);
  });
});
