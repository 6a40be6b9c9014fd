// The rich-text editor inside the document views. The views hand it the file and take
// back the save status, the counts and the save hook.
import { useCallback, useEffect, useRef, type MutableRefObject } from "react";
import type { Editor } from "@tiptap/core";
import { getFileContentWithJson, type Result } from "../../bindings/commands";
import type { FileContentWithJsonResponse } from "../../bindings/types";
import type { HandleItem } from "../editor/aids/handle_query";
import { RICH_TEXT_SAVES, RichTextEditor as DocumentEditor } from "../editor/rich_text_editor";
import { DocumentSaveController, type FlushSave, type SaveStatus, type SerializedDocument } from "../editor/save_controller";
import type { CaretRequest } from "../editor/source_offsets";
import { textCounts, type TextCounts } from "./text_counts";

export interface RichTextFile {
  projectId: string;
  filePath: string;
  /** The editor form from the sidecar, when there is one. */
  jsonContent: string | null;
  /** The markdown text on disk. */
  content: string;
  /** The JSON holds edits a closed view left unsaved, not yet in `content`. */
  unsavedEdits?: true;
}

/** A loaded file: its sidecar JSON when there is one that holds anything, else its markdown. */
export function richTextFile(projectId: string, filePath: string, loaded: FileContentWithJsonResponse): RichTextFile {
  const { content, json_content: json, has_json: hasJson } = loaded;
  return { projectId, filePath, content, jsonContent: hasJson && json !== null && json !== "" ? json : null };
}

/**
 * The file a view opens: the edits a closed view of it could not write yet, when there are
 * any (the view then saves them), else the file as it is on disk.
 */
export async function openRichTextFile(projectId: string, filePath: string): Promise<Result<RichTextFile>> {
  const pending = await DocumentSaveController.takeOverClosed<SerializedDocument>(RICH_TEXT_SAVES, projectId, filePath);
  if (pending !== null) {
    const { snapshot, diskText } = pending;
    return { status: "ok", data: { projectId, filePath, jsonContent: snapshot.jsonContent, content: diskText ?? snapshot.markdownContent, unsavedEdits: true } };
  }
  const read = await getFileContentWithJson(projectId, filePath);
  return read.status === "error" ? read : { status: "ok", data: richTextFile(projectId, filePath, read.data) };
}

export interface RichTextEditorProps {
  file: RichTextFile;
  placeholder?: string;
  /** The @handle items and where choosing one goes; none turns the popup off. */
  suggestions?: HandleItem[];
  onNavigate?: (item: HandleItem) => void;
  onSaveStatusChange?: (status: SaveStatus) => void;
  onCounts?: (counts: TextCounts) => void;
  /** The save hook: receives the editor's flush while it lives. */
  flushSaveRef?: MutableRefObject<FlushSave | null>;
  /** Receives the editor's save controller while it lives. */
  saveControllerRef?: MutableRefObject<DocumentSaveController | null>;
  /** A place in the markdown to show once the document is loaded. */
  caret?: CaretRequest | null;
  /** Receives the editor once it exists. */
  editorRef?: MutableRefObject<Editor | null>;
}

// Counting walks the whole text: after a pause in typing, not at every key.
const COUNT_PAUSE_MS = 400;

export function RichTextEditor({ file, placeholder, suggestions, onNavigate, onSaveStatusChange, onCounts, flushSaveRef, saveControllerRef, caret = null, editorRef }: RichTextEditorProps) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);
  const watchCounts = useCallback(
    (editor: Editor) => {
      if (editorRef) editorRef.current = editor;
      if (!onCounts) return;
      const count = () => onCounts(textCounts(editor.getText()));
      count();
      // Every change of the document, the loading of its content included (which is no edit).
      editor.on("transaction", ({ transaction }) => {
        if (!transaction.docChanged) return;
        if (timer.current !== null) clearTimeout(timer.current);
        timer.current = setTimeout(count, COUNT_PAUSE_MS);
      });
    },
    [onCounts, editorRef],
  );
  return (
    <DocumentEditor
      projectId={file.projectId}
      filePath={file.filePath}
      content={file.jsonContent === null ? file.content : ""}
      {...(file.jsonContent === null ? {} : { jsonContent: file.jsonContent })}
      {...(placeholder === undefined ? {} : { placeholder })}
      {...(suggestions === undefined ? {} : { suggestions })}
      {...(onNavigate === undefined ? {} : { onNavigate })}
      {...(onSaveStatusChange === undefined ? {} : { onSaveStatusChange })}
      {...(flushSaveRef === undefined ? {} : { flushSaveRef })}
      {...(saveControllerRef === undefined ? {} : { saveControllerRef })}
      onEditorReady={watchCounts}
      caret={caret}
      diskText={file.content}
      unsavedEdits={file.unsavedEdits === true}
    />
  );
}
