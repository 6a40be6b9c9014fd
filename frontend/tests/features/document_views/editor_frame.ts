// The frame a document view opens in: the router, with the route at the entry, and the
// editor-mode context the views read.
import { createElement, type ReactElement } from "react";
import { MemoryRouter, type InitialEntry } from "react-router-dom";
import { MarkdownEditor } from "../../../src/features/document_views/markdown_editor";
import { EditorModeProvider } from "../../../src/features/frame/editor_mode_context";

export function inEditorFrame(view: ReactElement, entry: InitialEntry): ReactElement {
  return createElement(MemoryRouter, { initialEntries: [entry] }, createElement(EditorModeProvider, null, view));
}

/** The markdown editor of project p1's story.md. */
export const storyEditor = (): ReactElement => createElement(MarkdownEditor, { projectId: "p1", filePath: "story.md", fileName: "story.md", pageWidth: "none" });
