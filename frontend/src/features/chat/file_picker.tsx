// The list of the project's text files a message can carry as context.
import { useCallback, useEffect, useState } from "react";
import { listProjectFiles } from "../../bindings/commands";
import type { ProjectFile } from "../../bindings/types";
import { kilobytes } from "./chat_text";
import { pickableFiles, tooLarge } from "./attachments";

export function FilePicker({ projectId, onPick, onClose }: { projectId: string; onPick: (file: ProjectFile) => void; onClose: () => void }) {
  const [files, setFiles] = useState<ProjectFile[] | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const [query, setQuery] = useState("");

  const load = useCallback(async () => {
    setRefreshing(true);
    const result = await listProjectFiles(projectId).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    setRefreshing(false);
    if (result.status === "ok") setFiles(result.data);
    else {
      console.error("[chat] listing project files failed:", result.error);
      setFiles([]);
    }
  }, [projectId]);

  useEffect(() => {
    void load();
  }, [load]);

  const shown = files === null ? [] : pickableFiles(files, query);
  const anyText = files?.some((file) => file.is_text) ?? false;
  return (
    <div className="chat-picker" role="dialog" aria-label="Select File to Attach">
      <div className="chat-picker__head">
        <span>Select File to Attach{refreshing && files !== null ? " (Refreshing...)" : ""}</span>
        <button type="button" className="chat-icon-button" title="Refresh file list" onClick={() => void load()}>
          ↻
        </button>
        <button type="button" className="chat-icon-button" title="Close" onClick={onClose}>
          ×
        </button>
      </div>
      <input className="ui-control" placeholder="Search files..." value={query} onChange={(event) => setQuery(event.target.value)} />
      {files === null ? (
        <p className="chat-muted">Loading files...</p>
      ) : shown.length === 0 ? (
        <p className="chat-muted">{anyText ? "No matching text files found" : "No text files in project"}</p>
      ) : (
        <ul className="chat-picker__list">
          {shown.map((file) => {
            const large = tooLarge(file);
            return (
              <li key={file.path}>
                <button type="button" disabled={large} title={large ? "File too large (>1MB)" : undefined} onClick={() => onPick(file)}>
                  <span className="chat-picker__name">{file.name}</span>
                  <span className="chat-picker__path">{file.path}</span>
                  <span className="chat-picker__size">{kilobytes(file.size)}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
