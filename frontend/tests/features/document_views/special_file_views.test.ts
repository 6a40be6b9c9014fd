// @vitest-environment happy-dom
// A named pipe under a document's name: the native side refuses its read at once, and each
// view shows that refusal's own sentence in its error state, never a spinner or a generic line.
import { createElement, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FileEditor } from "../../../src/features/document_views/file_editor";
import { MarkdownEditor } from "../../../src/features/document_views/markdown_editor";
import { ScriptEditor } from "../../../src/features/screenplay/script_editor";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { inEditorFrame } from "./editor_frame";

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

const REFUSAL = "Failed to read file: pipe.md is a named pipe, not a regular file";
const refused = () => {
  throw rejectionWithKind(REFUSAL, "invalid_input");
};
const props = (fileName: string) => ({ projectId: "p1", filePath: fileName, fileName, pageWidth: "none" as const });

describe("a document that is a named pipe", () => {
  it.each<[string, ReactElement]>([
    ["the markdown editor", createElement(MarkdownEditor, props("pipe.md"))],
    ["the screenplay editor", createElement(ScriptEditor, props("pipe.fountain"))],
    ["the plain-text view", createElement(FileEditor, props("pipe.txt"))],
  ])("%s shows the refusal's sentence", async (_, editor) => {
    fake.answer("get_file_content_with_json", refused).answer("get_file_content", refused).answer("watch_document_file", () => null);
    await view.render(inEditorFrame(editor, { pathname: "/project/p1/file/x" }));
    expect(view.text()).toContain("Failed to load file");
    expect(view.text()).toContain(REFUSAL);
  });
});
