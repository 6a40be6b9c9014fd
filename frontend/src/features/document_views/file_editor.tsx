// The plain-text view of every file that has no editor of its own: the whole text, saved
// 2000 ms after the last change (at least every 5000 ms while the changes go on), at once
// on Ctrl+S or Cmd+S, on closing and on quit.
import { useEffect, useRef, useState } from "react";
import { getFileContent, updateFileContent } from "../../bindings/commands";
import type { FileViewerProps } from "./file_viewer_props";
import { thrownFailure } from "../../ipc/command_failure";
import { failureMessage, failureSentence, userMessage } from "../shell/error_sentences";
import { closedSaveToast, SaveController, type SaveStatus } from "../editor/save_controller";
import { indexAtByteOffset } from "../editor/source_offsets";
import { useCaretRequest } from "./route_caret";
import { usePlainFileAgentEdits } from "./use_agent_edits";
import { savedAt } from "./text_counts";
import { ViewError, ViewLoading } from "../../ui/view_states";
import { NOT_SAVED } from "./view_states";

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready" };

/** "{n} lines": line feeds plus one. */
export function lineCount(text: string): number {
  return text.split("\n").length;
}

export function FileEditor({ projectId, filePath, fileName, pageWidth }: FileViewerProps) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [text, setText] = useState("");
  const [saved, setSaved] = useState("");
  const [status, setStatus] = useState<SaveStatus>(NOT_SAVED);
  const current = useRef("");
  const lastSaved = useRef("");
  const controller = useRef<SaveController<string> | null>(null);
  const box = useRef<HTMLTextAreaElement>(null);
  const caret = useCaretRequest(filePath);
  const ready = load.state === "ready";
  const show = (loaded: string) => {
    setText(loaded);
    setSaved(loaded);
  };
  usePlainFileAgentEdits({ projectId, filePath, fileName, ready, text: current, saved: lastSaved, saver: controller, show });

  useEffect(() => {
    let live = true;
    setLoad({ state: "loading" });
    getFileContent(projectId, filePath).then(
      (result) => {
        if (!live) return;
        if (result.status === "error") {
          console.error("Failed to load file content:", result.error);
          return setLoad({ state: "error", message: failureMessage(result) });
        }
        current.current = lastSaved.current = result.data.content;
        setText(result.data.content);
        setSaved(result.data.content);
        setLoad({ state: "ready" });
      },
      (error: unknown) => {
        if (!live) return;
        console.error("Failed to load file content:", error);
        setLoad({ state: "error", message: userMessage(error) });
      },
    );
    const saver = new SaveController<string>({
      projectId,
      filePath,
      registryKind: "autosave",
      logTag: "❌ Auto-save",
      serialize: async () => current.current,
      serializeSync: () => current.current,
      write: async (snapshot, path) => {
        if (snapshot === lastSaved.current) return;
        const result = await updateFileContent(projectId, path, snapshot);
        if (result.status === "error") throw thrownFailure(result);
        lastSaved.current = snapshot;
        if (live) setSaved(snapshot);
      },
      onStatusChange: setStatus,
      onClosedSaveFailed: closedSaveToast,
    });
    controller.current = saver;
    return () => {
      live = false;
      controller.current = null;
      saver.dispose();
    };
    // Loaded once, saved by one saver: another file opens a new view, and a rename moves the saver.
  }, [projectId]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "s" || !(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      controller.current?.flush()?.catch((error: unknown) => console.error("Failed to save file:", error));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // The selection is set before focusing, so that the focus scrolls it into view.
  useEffect(() => {
    const element = box.current;
    if (!ready || element === null || caret === null) return;
    const index = indexAtByteOffset(element.value, caret.byteOffset);
    element.setSelectionRange(index, index);
    element.focus();
  }, [ready, caret]);

  if (load.state === "loading") return <ViewLoading />;
  if (load.state === "error") return <ViewError title="Failed to load file" message={load.message} />;
  const unsaved = text !== saved;
  return (
    <div className="document-view" data-file-path={filePath}>
      <header className="document-view__header">
        <span aria-hidden="true">📄</span>
        <span className="document-view__name">{fileName || filePath}</span>
        {status.isSaving && <span>Saving...</span>}
        {!status.isSaving && unsaved && <span>Unsaved</span>}
        {status.error !== null && (
          <span className="document-view__save-error" role="alert">
            Save failed: {failureSentence(status.error)}
          </span>
        )}
      </header>
      <div className="document-view__body" style={{ maxWidth: pageWidth }}>
        <textarea
          ref={box}
          className="document-view__plain"
          spellCheck={false}
          placeholder="Start writing..."
          value={text}
          onChange={(event) => {
            current.current = event.target.value;
            setText(event.target.value);
            controller.current?.noteEdit();
          }}
        />
      </div>
      <footer className="document-view__footer">
        <span>{lineCount(text)} lines</span>
        <span>{text.length} characters</span>
        <span>{!unsaved && status.lastSaved !== null ? savedAt(status.lastSaved) : unsaved ? "Unsaved changes" : null}</span>
      </footer>
    </div>
  );
}
