// A markdown document of the project in the rich-text editor: its JSON sidecar when it
// has one, else its markdown. The view is keyed by the file, so another file remounts
// the editor, which saves what was left unsaved.
import { useEffect, useState } from "react";
import { getFileContentWithJson } from "../../bindings/commands";
import { Spinner } from "../../ui/spinner";
import type { FileViewerProps } from "../files/file_previews";
import { userMessage } from "../shell/error_sentences";
import { RichTextEditor } from "./rich_text_editor";
import type { SaveStatus } from "./save_controller";

type Loaded = { state: "loading" } | { state: "error"; sentence: string } | { state: "ready"; content: string; jsonContent: string | undefined };

function statusText(status: SaveStatus | null): string {
  if (status === null) return "";
  if (status.isSaving) return "Saving...";
  if (status.error !== null) return "Not saved";
  return status.lastSaved === null ? "" : `Auto-saved at ${status.lastSaved.toLocaleTimeString()}`;
}

export function MarkdownFileView({ projectId, filePath, fileName, pageWidth }: FileViewerProps) {
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  const [status, setStatus] = useState<SaveStatus | null>(null);

  useEffect(() => {
    let live = true;
    getFileContentWithJson(projectId, filePath).then(
      (result) => {
        if (!live) return;
        if (result.status === "error") {
          setLoaded({ state: "error", sentence: userMessage(result.error) });
          return;
        }
        const json = result.data.has_json && result.data.json_content !== null && result.data.json_content !== "" ? result.data.json_content : undefined;
        setLoaded({ state: "ready", content: json === undefined ? result.data.content : "", jsonContent: json });
      },
      (error: unknown) => live && setLoaded({ state: "error", sentence: userMessage(error) }),
    );
    return () => {
      live = false;
    };
  }, [projectId, filePath]);

  if (loaded.state === "loading") {
    return (
      <div className="files-view__centred">
        <Spinner />
      </div>
    );
  }
  if (loaded.state === "error") {
    return (
      <p className="files-view__error" role="alert">
        {loaded.sentence}
      </p>
    );
  }
  return (
    <div className="editor-document" style={{ maxWidth: pageWidth }} data-file-path={filePath}>
      <RichTextEditor
        projectId={projectId}
        filePath={filePath}
        content={loaded.content}
        {...(loaded.jsonContent === undefined ? {} : { jsonContent: loaded.jsonContent })}
        onSaveStatusChange={setStatus}
      />
      <div className="editor-document__footer">
        <span>{fileName}</span>
        <span className="editor-document__status" data-save-state={status === null ? "clean" : status.isSaving ? "saving" : status.error !== null ? "failed" : "saved"}>
          {statusText(status)}
        </span>
      </div>
    </div>
  );
}
