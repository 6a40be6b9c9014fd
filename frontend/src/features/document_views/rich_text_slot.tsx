// The rich-text editor inside the document views. The views hand it the file and take
// back the save status, the counts and the save hook.
import { useCallback, useEffect, useRef, type MutableRefObject } from "react";
import type { Editor } from "@tiptap/core";
import type { Result } from "../../bindings/commands";
import type { HandleItem } from "../editor/aids/handle_query";
import { RICH_TEXT_SAVES, RichTextEditor as DocumentEditor } from "../editor/rich_text_editor";
import { openDocumentFile, type DocumentFile } from "../editor/document_save";
import type { DocumentSaveController, FlushSave, SaveStatus } from "../editor/save_controller";
import type { CaretRequest } from "../editor/source_offsets";
import { textCounts, type TextCounts } from "./text_counts";

/** The file a view opens in the rich-text editor: a closed view's unsaved edits, or the file on disk. */
export const openRichTextFile = (projectId: string, filePath: string): Promise<Result<DocumentFile>> => openDocumentFile(RICH_TEXT_SAVES, projectId, filePath);

export interface RichTextEditorProps {
  file: DocumentFile;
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
  /** The version of `file`; a later one is set into the editor where the writer is. */
  revision?: number;
}

// Counting walks the whole text: after a pause in typing, not at every key.
const COUNT_PAUSE_MS = 400;

export function RichTextEditor({ file, placeholder, suggestions, onNavigate, onSaveStatusChange, onCounts, flushSaveRef, saveControllerRef, caret = null, editorRef, revision }: RichTextEditorProps) {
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
      {...(revision === undefined ? {} : { revision })}
    />
  );
}
