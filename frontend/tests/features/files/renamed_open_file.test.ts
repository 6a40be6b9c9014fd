// @vitest-environment happy-dom
// The open document follows a rename in the tree: the view stays (no reload, the same
// editor), and what was typed before and after the rename is written to the new path.
import type { Editor } from "@tiptap/core";
import { act, createElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TreeNode } from "../../../src/bindings/types";
import { FileTreeController, type Timers } from "../../../src/features/files/file_tree_controller";
import { FileView } from "../../../src/features/files/file_view";
import { openFileStore } from "../../../src/features/files/open_file";
import { EditorModeProvider } from "../../../src/features/frame/editor_mode_context";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";

const NO_TIMERS: Timers = { setTimeout: () => null, clearTimeout: () => {} };

let fake: FakeIpc;
// The project's files as the commands leave them: written texts by path, moved by a rename.
let disk: Map<string, string>;

function renameOnDisk(args: Record<string, unknown>): void {
  const from = String(args.oldPath);
  const slash = from.lastIndexOf("/");
  const to = (slash < 0 ? "" : from.slice(0, slash + 1)) + String(args.newName);
  for (const [path, text] of [...disk]) {
    if (path !== from && !path.startsWith(`${from}/`)) continue;
    disk.delete(path);
    disk.set(to + path.slice(from.length), text);
  }
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  disk = new Map();
  fake = installFakeIpc()
    .answer("get_project_settings", () => null)
    .answer("rebuild_autocomplete_for_project", () => null)
    .answer("get_tree", (): TreeNode[] => [])
    .answer("update_tree_node", (args) => {
      renameOnDisk(args);
      return { id: "n", project_id: "p1", parent_id: null, node_type: "file", name: args.newName, sort_order: 0, created_at: "", updated_at: "" };
    })
    .answer("save_file_with_dual_format", (args) => {
      disk.set(String(args.filePath), String(args.markdownContent));
      return { node_id: "n", content: args.markdownContent, version: 1 };
    })
    .answer("update_file_content", (args) => {
      disk.set(String(args.filePath), String(args.content));
      return null;
    });
});

afterEach(() => {
  openFileStore.follow("p1", "/project/p1", null);
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

interface Kind {
  /** The command that loads the file, and its answer. */
  load: [string, unknown];
  /** The element that takes the typing. */
  surface: string;
  type: (surface: Element, text: string) => void;
}

const richText = (surface: Element, text: string) => {
  const editor = (surface as Element & { editor: Editor }).editor;
  editor.commands.insertContentAt(editor.state.doc.content.size - 1, text);
};
const DOCUMENT: Kind = {
  load: ["get_file_content_with_json", { content: "Opening line.", json_content: null, has_json: false }],
  surface: ".ProseMirror",
  type: richText,
};
const SCREENPLAY: Kind = {
  load: ["get_file_content_with_json", { content: "INT. HALL - DAY\n\nOpening line.\n", json_content: null, has_json: false }],
  surface: ".ProseMirror",
  type: richText,
};
const PLAIN: Kind = {
  load: ["get_file_content", { content: "Opening line." }],
  surface: "textarea",
  type: (surface, text) => {
    const box = surface as HTMLTextAreaElement;
    enterValue(box, box.value + text);
  },
};

describe("renaming the open file in the tree", () => {
  it.each<[string, string, string, string, string, Kind]>([
    ["the rich-text view", "Outline.md", "Outline.md", "Plan.md", "Plan.md", DOCUMENT],
    ["the screenplay view", "Act.fountain", "Act.fountain", "Scene.fountain", "Scene.fountain", SCREENPLAY],
    ["the plain-file view", "notes.txt", "notes.txt", "ideas.txt", "ideas.txt", PLAIN],
    ["the rich-text view", "Drafts/Outline.md", "Drafts", "Plans", "Plans/Outline.md", DOCUMENT],
  ])("%s of %s, %s renamed to %s: the view stays and writes everything typed to %s", async (_, filePath, renamed, newName, newPath, kind) => {
    fake.answer(kind.load[0], () => kind.load[1]);
    const state = { filePath, fileName: filePath.slice(filePath.lastIndexOf("/") + 1) };
    openFileStore.follow("p1", "/project/p1/file/x", state);
    await view.render(
      createElement(
        MemoryRouter,
        { initialEntries: [{ pathname: "/project/p1/file/x", state }] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id/file/:node", element: createElement(EditorModeProvider, null, createElement(FileView)) })),
      ),
    );
    // The rich-text editors set their content on the next frame.
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    const surface = view.host.querySelector(kind.surface);
    expect(surface).not.toBeNull();

    await act(async () => kind.type(surface!, " Typed before."));
    await act(() => new FileTreeController("p1", NO_TIMERS).rename(renamed, newName));
    await act(async () => kind.type(surface!, " Typed after."));
    // The same editor took both: the view was neither reloaded nor made anew.
    expect(surface!.isConnected).toBe(true);
    view.unmount();
    await settle();

    expect(fake.callsOf(kind.load[0])).toBe(1);
    expect([...disk.keys()]).toEqual([newPath]);
    expect(disk.get(newPath)).toMatch(/Opening line\. Typed before\. Typed after\./);
  });
});
