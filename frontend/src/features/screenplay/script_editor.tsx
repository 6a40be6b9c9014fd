// The view of a ".fountain" file: loads the script, hosts the screenplay editor on its
// page column and shows the footer with the counts and the save status.
import { useEffect, useRef, useState } from "react";
import type { Result } from "../../bindings/commands";
import { documentFile, openDocumentFile, type DocumentFile } from "../editor/document_save";
import { ViewError, ViewLoading } from "../../ui/view_states";
import { NOT_SAVED, SaveStatusLine } from "../document_views/view_states";
import type { TextCounts } from "../document_views/text_counts";
import type { FileViewerProps } from "../document_views/file_viewer_props";
import { failureMessage, userMessage } from "../shell/error_sentences";
import { useEditorAgentEdits, type EditorSaver } from "../document_views/use_agent_edits";
import { SCRIPT_SAVES, ScriptTiptapEditor } from "./script_tiptap_editor";
import "../../theme/courier_prime.css";
import "./screenplay.css";

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; file: DocumentFile };

function answer(result: Result<DocumentFile>): Load {
  return result.status === "ok" ? { state: "ready", file: result.data } : { state: "error", message: failureMessage(result) };
}

export function ScriptEditor({ projectId, filePath, fileName }: FileViewerProps) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [status, setStatus] = useState(NOT_SAVED);
  const [counts, setCounts] = useState<TextCounts>({ words: 0, chars: 0 });
  const saver = useRef<EditorSaver | null>(null);
  const loaded = load.state === "ready" ? load.file : null;
  const revision = useEditorAgentEdits({ projectId, filePath, fileName, loaded, saver, reload: (file) => setLoad({ state: "ready", file: documentFile(projectId, filePath, file) }) });

  useEffect(() => {
    let live = true;
    setLoad({ state: "loading" });
    openDocumentFile(SCRIPT_SAVES, projectId, filePath).then(
      (result) => {
        if (!live) return;
        if (result.status === "error") console.error(`[ScriptEditor] Load failed: path=${filePath}`);
        setLoad(answer(result));
      },
      (error: unknown) => {
        if (!live) return;
        console.error(`[ScriptEditor] Load failed: path=${filePath}`);
        setLoad({ state: "error", message: userMessage(error) });
      },
    );
    return () => {
      live = false;
    };
    // Loaded once: another file opens a new view, and a rename only renames this one.
  }, [projectId]);

  if (load.state === "loading") return <ViewLoading />;
  if (load.state === "error") return <ViewError title="Failed to load file" message={load.message} />;
  return (
    <div className="script-editor" data-file-path={filePath}>
      <ScriptTiptapEditor
        revision={revision}
        projectId={projectId}
        filePath={filePath}
        jsonContent={load.file.jsonContent}
        content={load.file.content}
        unsavedEdits={load.file.unsavedEdits === true}
        onSaveStatusChange={setStatus}
        onCounts={setCounts}
        saveControllerRef={saver}
      />
      <footer className="script-editor__footer">
        <span className="script-editor__badge">SCRIPT</span>
        <span className="document-view__name">{fileName || filePath}</span>
        <span>{counts.words} words</span>
        <span>{counts.chars} characters</span>
        <SaveStatusLine status={status} />
      </footer>
    </div>
  );
}
