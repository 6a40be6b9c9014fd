// @vitest-environment happy-dom
import { act, createElement, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { caretRequest } from "../../../src/features/document_views/route_caret";
import { FileEditor } from "../../../src/features/document_views/file_editor";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { inEditorFrame, storyEditor } from "./editor_frame";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc();
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

const bytes = (text: string) => new TextEncoder().encode(text).length;

/** Opens a view as a reply's source does: the route state names the file and the offset. */
async function openFromSource(editor: ReactElement, state: unknown): Promise<void> {
  await view.render(inEditorFrame(editor, { pathname: "/project/p1/file/x", state }));
  // The rich-text editor sets its content on the next frame.
  await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

describe("caretRequest", () => {
  it.each<[string, unknown, { byteOffset: number; id: string } | null]>([
    ["a source of this file", { filePath: "a.md", fileName: "a.md", charOffset: 42 }, { byteOffset: 42, id: "k" }],
    ["the start of the file", { filePath: "a.md", charOffset: 0 }, { byteOffset: 0, id: "k" }],
    ["a source without an offset", { filePath: "a.md", charOffset: null }, null],
    ["a source of another file", { filePath: "b.md", charOffset: 42 }, null],
    ["a file opened from the tree", { filePath: "a.md", fileName: "a.md" }, null],
    ["a negative offset", { filePath: "a.md", charOffset: -1 }, null],
    ["a fractional offset", { filePath: "a.md", charOffset: 1.5 }, null],
    ["no state", null, null],
  ])("%s", (_, state, request) => {
    expect(caretRequest(state, "a.md", "k")).toEqual(request);
  });
});

describe("a file opened from a source", () => {
  it("puts the plain-text caret at the source's byte offset", async () => {
    const before = "Line one\nCafé ☕ crème\n";
    fake.answer("get_file_content", () => ({ content: `${before}third line\n` }));
    await openFromSource(createElement(FileEditor, { projectId: "p1", filePath: "notes.txt", fileName: "notes.txt", pageWidth: "none" }), {
      filePath: "notes.txt",
      fileName: "notes.txt",
      charOffset: bytes(before),
    });
    const box = view.host.querySelector("textarea")!;
    expect(document.activeElement).toBe(box);
    expect([box.selectionStart, box.selectionEnd]).toEqual([before.length, before.length]);
  });

  it("leaves a plain file alone when the route names no offset", async () => {
    fake.answer("get_file_content", () => ({ content: "Line one\nLine two\n" }));
    await openFromSource(createElement(FileEditor, { projectId: "p1", filePath: "notes.txt", fileName: "notes.txt", pageWidth: "none" }), {
      filePath: "notes.txt",
      fileName: "notes.txt",
    });
    expect(document.activeElement).not.toBe(view.host.querySelector("textarea"));
  });

  it("puts the document caret in the section the offset starts", async () => {
    const markdown = "# Intro\n\nCafé ☕ first.\n\n## Scene\n\nSecond.\n";
    fake.answer("get_file_content_with_json", () => ({ content: markdown, json_content: null, has_json: false }));
    await openFromSource(storyEditor(), {
      filePath: "story.md",
      fileName: "story.md",
      charOffset: bytes(markdown.slice(0, markdown.indexOf("## Scene"))),
    });
    const selection = document.getSelection();
    expect(selection?.anchorNode?.textContent).toBe("Scene");
    expect(selection?.anchorOffset).toBe(0);
  });
});
