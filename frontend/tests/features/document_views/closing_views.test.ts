// @vitest-environment happy-dom
// A long document's view closed by a click elsewhere: the editor lets go of its page without
// drawing the document's blocks again where the writer sees them (in the web view that drawing
// takes seconds per thousand blocks, and the next document waits for it).
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ScriptEditor } from "../../../src/features/screenplay/script_editor";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { inEditorFrame, storyEditor } from "./editor_frame";

const BLOCKS = 2_000;

const VIEWS = [
  {
    name: "the markdown editor",
    open: () => inEditorFrame(storyEditor(), "/project/p1/file/story.md"),
    text: Array.from({ length: BLOCKS }, (_, n) => `Paragraph ${n} by the harbour wall.`).join("\n\n"),
  },
  {
    name: "the screenplay editor",
    open: () => inEditorFrame(createElement(ScriptEditor, { projectId: "p1", filePath: "act.fountain", fileName: "act.fountain", pageWidth: "none" }), "/project/p1/file/act.fountain"),
    text: Array.from({ length: BLOCKS }, (_, n) => `Mara waits by the ferry ${n}.`).join("\n\n"),
  },
];

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

// Whether the element is drawn: in the page's document, with no hidden element around it.
const shown = (element: Element) => element.isConnected && element.closest('[style*="display: none"]') === null;

describe.each(VIEWS)("$name of a long document", ({ open, text }) => {
  it("closes without drawing its blocks again on screen", async () => {
    installFakeIpc()
      .answer("get_file_content_with_json", () => ({ node_id: "n", version: 1, content: `${text}\n`, json_content: null, has_json: false }))
      .answer("watch_document_file", () => null)
      .answer("unwatch_document_file", () => null);
    await view.render(open());
    await vi.waitFor(() => expect(view.host.querySelector(".ProseMirror")?.childElementCount).toBe(BLOCKS), { timeout: 20_000 });

    // Every element put into the page while the view closes, where it is drawn then.
    const drawn: Node[] = [];
    const watches = (["insertBefore", "appendChild"] as const).map((method) => {
      const original = Node.prototype[method] as (this: Node, ...args: Node[]) => Node;
      return vi.spyOn(Node.prototype, method).mockImplementation(function (this: Node, ...args: Node[]) {
        if (args[0] instanceof Element && this instanceof Element && shown(this)) drawn.push(args[0]);
        return original.apply(this, args);
      });
    });
    act(() => view.unmount());
    for (const watch of watches) watch.mockRestore();
    await settle();

    expect(drawn.length).toBe(0);
  }, 60_000);
});
