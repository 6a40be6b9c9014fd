// The view of a ".md" document: the text pane with the rich-text editor and, in audio
// mode, the audio pane. Both panes stay mounted once created; the hidden one takes no input.
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import type { Editor } from "@tiptap/core";
import { useEditorMode } from "../frame/editor_mode_context";
import type { FileViewerProps } from "./file_viewer_props";
import { failureMessage, userMessage } from "../shell/error_sentences";
import { openRichTextFile, RichTextEditor } from "./rich_text_slot";
import { documentFile, type DocumentFile } from "../editor/document_save";
import { insertParagraphAfter, splitParagraph } from "./paragraph_edits";
import { useCaretRequest } from "./route_caret";
import { ViewError, ViewLoading } from "../../ui/view_states";
import { NOT_SAVED, SaveStatusLine } from "./view_states";
import type { FlushSave, SaveStatus } from "../editor/save_controller";
import type { TextCounts } from "./text_counts";
import { useEditorAgentEdits, type EditorSaver } from "./use_agent_edits";

/** The footer's save state, for a reader outside the page: clean, saving, failed or saved. */
function saveState(status: SaveStatus): string {
  if (status.isSaving) return "saving";
  if (status.error !== null) return "failed";
  return status.lastSaved === null ? "clean" : "saved";
}

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; file: DocumentFile };

const AudioEditorView = lazy(async () => ({ default: (await import("../narration/audio_editor/audio_editor_view")).AudioEditorView }));

export function MarkdownEditor({ projectId, filePath, fileName, pageWidth }: FileViewerProps) {
  const { editorMode } = useEditorMode();
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [status, setStatus] = useState(NOT_SAVED);
  const [counts, setCounts] = useState<TextCounts>({ words: 0, chars: 0 });
  const [audioMounted, setAudioMounted] = useState(false);
  const [snapshot, setSnapshot] = useState<string | null>(null);
  const flushSave = useRef<FlushSave | null>(null);
  const editor = useRef<Editor | null>(null);
  const loadedText = useRef("");
  const mode = useRef(editorMode);
  const caret = useCaretRequest(filePath);
  const saver = useRef<EditorSaver | null>(null);
  const revision = useEditorAgentEdits({
    projectId,
    filePath,
    fileName,
    loaded: load.state === "ready" ? load.file : null,
    saver,
    reload: (answer) => {
      const file = documentFile(projectId, filePath, answer);
      loadedText.current = file.jsonContent ?? file.content;
      setLoad({ state: "ready", file });
    },
  });

  useEffect(() => {
    const loadId = Date.now();
    let live = true;
    console.log(`[MarkdownEditor] Load start: path=${filePath} loadId=${loadId}`);
    setLoad({ state: "loading" });
    setSnapshot(null);
    setAudioMounted(false);
    openRichTextFile(projectId, filePath).then(
      (result) => {
        if (!live) return console.log(`[MarkdownEditor] Load discarded (stale): path=${filePath} loadId=${loadId}`);
        if (result.status === "error") {
          console.error(`[MarkdownEditor] Load failed: path=${filePath} loadId=${loadId}`);
          return setLoad({ state: "error", message: failureMessage(result) });
        }
        const file = result.data;
        console.log(`[MarkdownEditor] Load complete: path=${filePath} loadId=${loadId} hasJson=${file.jsonContent !== null} unsaved=${file.unsavedEdits === true}`);
        loadedText.current = file.jsonContent ?? file.content;
        if (mode.current === "audio" && file.jsonContent !== null) {
          setSnapshot(file.jsonContent);
          setAudioMounted(true);
        }
        setLoad({ state: "ready", file });
      },
      (error: unknown) => {
        if (!live) return;
        console.error(`[MarkdownEditor] Load failed: path=${filePath} loadId=${loadId}`);
        setLoad({ state: "error", message: userMessage(error) });
      },
    );
    return () => {
      if (live) console.log(`[MarkdownEditor] Load cancelled (file switched): path=${filePath} loadId=${loadId}`);
      live = false;
    };
    // Loaded once: another file opens a new view, and a rename only renames this one.
  }, [projectId]);

  // Leaving the text pane saves what was typed first, so the audio pane sees the same document.
  useEffect(() => {
    if (mode.current === editorMode) return;
    console.log(`[MarkdownEditor] Mode switch: ${mode.current} → ${editorMode} path=${filePath}`);
    if (mode.current === "text") flushSave.current?.()?.catch((error: unknown) => console.error("[MarkdownEditor] Flush before mode switch failed:", error));
    mode.current = editorMode;
    if (editorMode === "audio" && editor.current !== null) {
      setSnapshot(JSON.stringify(editor.current.getJSON()));
      console.log(`[MarkdownEditor] Snapshot captured for audio mode, path=${filePath}`);
    }
  }, [editorMode, filePath]);

  // The audio pane's edits go into the document, which hands the pane a new snapshot.
  const editDocument = useCallback((edit: (current: Editor) => void) => {
    const current = editor.current;
    if (current === null) return;
    edit(current);
    setSnapshot(JSON.stringify(current.getJSON()));
  }, []);
  const onInsertParagraph = useCallback((afterId: string, text: string) => editDocument((current) => insertParagraphAfter(current, afterId, text)), [editDocument]);
  const onSplitParagraph = useCallback((paragraphId: string, parts: string[]) => editDocument((current) => splitParagraph(current, paragraphId, parts)), [editDocument]);

  // Counts arrive after every change of the document, its loading included. In audio mode
  // the text pane takes no input, so a change there is the load or an edit of the audio pane,
  // and the pane gets the document as it now is. An editor still empty while its file holds
  // text has not received its content yet.
  const onCounts = useCallback((next: TextCounts) => {
    setCounts(next);
    const current = editor.current;
    if (mode.current !== "audio" || current === null) return;
    if (current.isEmpty && loadedText.current.trim() !== "") return;
    setSnapshot(JSON.stringify(current.getJSON()));
    setAudioMounted(true);
  }, []);

  const audio = editorMode === "audio";
  useEffect(() => {
    if (audio) setAudioMounted(true);
  }, [audio]);

  if (load.state === "loading") return <ViewLoading />;
  if (load.state === "error") return <ViewError title="Failed to load file" message={load.message} />;
  return (
    <div className="document-view" data-file-path={filePath}>
      <div className="document-view__pane document-view__body" hidden={audio} style={{ maxWidth: pageWidth }}>
        <RichTextEditor revision={revision} file={load.file} onSaveStatusChange={setStatus} onCounts={onCounts} flushSaveRef={flushSave} saveControllerRef={saver} caret={caret} editorRef={editor} />
      </div>
      {audioMounted && (
        <div className="document-view__pane document-view__body" hidden={!audio}>
          <Suspense fallback={<ViewLoading />}>
            {snapshot === null ? (
              <ViewLoading />
            ) : (
              <AudioEditorView projectId={projectId} filePath={filePath} tiptapJson={snapshot} onInsertParagraph={onInsertParagraph} onSplitParagraph={onSplitParagraph} />
            )}
          </Suspense>
        </div>
      )}
      <footer className="document-view__footer" data-save-state={saveState(status)}>
        <span className="document-view__name">{fileName || filePath}</span>
        <span>{counts.words} words</span>
        <span>{counts.chars} characters</span>
        <SaveStatusLine status={status} />
      </footer>
    </div>
  );
}
