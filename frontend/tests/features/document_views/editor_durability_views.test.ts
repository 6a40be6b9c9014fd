// @vitest-environment happy-dom
// The markdown editor keeps every word: a change another program made to the open file is
// not overwritten unannounced, and edits a closed view could not write yet are the ones a
// view opened on the same file shows and saves.
import { act } from "react";
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { outsideChangeMessage } from "../../../src/features/editor/save_controller";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { recordToasts } from "../../support/toasts";
import { inEditorFrame, storyEditor } from "./editor_frame";

let toasts: string[];
let disk: { content: string; json_content: string | null; full: boolean };
let saves: string[];

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  saves = [];
  installFakeIpc()
    .answer("get_file_content_with_json", () => ({ node_id: "n", version: 1, content: disk.content, json_content: disk.json_content, has_json: disk.json_content !== null }))
    .answer("get_file_content", () => ({ node_id: "n", version: 1, content: disk.content }))
    .answer("save_file_with_dual_format", (args) => {
      if (disk.full) throw rejectionWithKind("Failed to write Markdown: No space left on device (os error 28)", "io", { cause: "disk_full" });
      disk = { ...disk, content: args.markdownContent as string, json_content: args.jsonContent as string };
      saves.push(disk.content);
      return { node_id: "n", content: disk.content, version: 1 };
    });
});

afterEach(() => {
  vi.useRealTimers();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

const docJson = (text: string) => JSON.stringify({ type: "doc", content: [{ type: "paragraph", attrs: { id: "p_oldoldol" }, content: [{ type: "text", text }] }] });
const OLD = { content: "The old line.\n", json_content: docJson("The old line."), full: false };

async function wait(ms: number): Promise<void> {
  await act(() => vi.advanceTimersByTimeAsync(ms));
}

async function open(): Promise<void> {
  await view.render(inEditorFrame(storyEditor(), "/project/p1/file/x"));
  // The editor sets its content on the next frame.
  await wait(50);
}

const editorOf = (): Editor => (view.host.querySelector(".ProseMirror") as HTMLElement & { editor: Editor }).editor;
const typeAtEnd = (text: string) => act(() => void editorOf().chain().focus("end").insertContent(text).run());
const pageText = () => view.host.querySelector(".ProseMirror")?.textContent ?? "";

describe("the markdown editor while another program changes its file", () => {
  it("tells the writer when the next save writes their edits over the other program's change", async () => {
    disk = OLD;
    await open();
    disk = { ...disk, content: "The old line.\n\nExternal line.\n" };
    await typeAtEnd(" Typed.");
    await wait(2000);
    expect(disk.content).toBe("The old line. Typed.\n");
    expect(toasts).toEqual([outsideChangeMessage("story.md")]);
  });

  it("says nothing while the file holds what the view loaded or last wrote", async () => {
    disk = OLD;
    await open();
    await typeAtEnd(" One.");
    await wait(2000);
    await typeAtEnd(" Two.");
    await wait(2000);
    expect(saves).toEqual(["The old line. One.\n", "The old line. One. Two.\n"]);
    expect(toasts).toEqual([]);
  });
});

describe("the markdown editor opened again on edits its closed view could not write", () => {
  it("shows the edits at once, saves them once the disk takes them, and saves what is typed on top", async () => {
    disk = { ...OLD, full: true };
    await open();
    await typeAtEnd(" Typed on a full disk.");
    await wait(2000);
    view.unmount();
    await wait(0);
    expect(toasts).toEqual(["Could not save story.md: The disk is full. Free up some space on it, then try again. Retrying…"]);

    disk = { ...disk, full: false };
    await wait(2000);
    await open();
    expect(pageText()).toBe("The old line. Typed on a full disk.");
    expect(view.host.querySelector(".document-view__footer")?.getAttribute("data-save-state")).not.toBe("failed");

    await wait(60000);
    expect(disk.content).toBe("The old line. Typed on a full disk.\n");
    expect(pageText()).toBe("The old line. Typed on a full disk.");
    await typeAtEnd(" And more.");
    await wait(2000);
    expect(disk.content).toBe("The old line. Typed on a full disk. And more.\n");
    expect(saves).toEqual(["The old line. Typed on a full disk.\n", "The old line. Typed on a full disk. And more.\n"]);
    expect(toasts.slice(1)).toEqual([]);
  });
});
