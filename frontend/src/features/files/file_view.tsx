// The project route's main view: the open file in the view that fits its kind, or a
// placeholder that offers to create one.
import { useEffect, useRef, useState } from "react";
import { useParams } from "react-router-dom";
import { getProjectSettings, rebuildAutocompleteForProject } from "../../bindings/commands";
import { Button } from "../../ui/button";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { useEditorMode } from "../frame/editor_mode_context";
import { DEFAULT_PAGE_WIDTH, pageWidthLimit } from "../document_views/page_widths";
import { onWindowEvent, PAGE_WIDTH_CHANGED } from "../document_views/settings_events";
import { fileKind } from "./file_kinds";
import { OPEN_ADD_DIALOG } from "./file_tree_controller";
import { FILE_VIEWERS } from "./file_previews";
import { useOpenFile } from "./open_file";
import "./files.css";

function usePageWidth(projectId: string): string {
  const [width, setWidth] = useState(DEFAULT_PAGE_WIDTH);
  useEffect(() => {
    let live = true;
    getProjectSettings(projectId).then(
      (result) => {
        if (!live) return;
        if (result.status === "error") console.error("Failed to load project settings:", result.error);
        else setWidth(result.data?.editor_page_width ?? DEFAULT_PAGE_WIDTH);
      },
      (error: unknown) => console.error("Failed to load project settings:", error),
    );
    const off = onWindowEvent<{ width: string }>(PAGE_WIDTH_CHANGED, (detail) => setWidth(detail.width));
    return () => {
      live = false;
      off();
    };
  }, [projectId]);
  return width;
}

export function FileView() {
  const { id = "" } = useParams();
  const projectId = id;
  const openFile = useOpenFile(projectId);
  const { editorMode } = useEditorMode();
  const pageWidth = usePageWidth(projectId);

  useEffect(() => {
    rebuildAutocompleteForProject(projectId).then(
      (result) => result.status === "error" && console.error("Failed to rebuild autocomplete for project:", result.error),
      (error: unknown) => console.error("Failed to rebuild autocomplete for project:", error),
    );
  }, [projectId]);

  // The previous file is indexed as it is left; the new one becomes the indexing context.
  // A renamed file is the same file under its new path.
  const indexed = useRef<number | null>(null);
  const filePath = openFile?.filePath ?? null;
  const openId = openFile?.openId ?? null;
  useEffect(() => {
    if (indexed.current !== null && indexed.current !== openId) knowledgeBaseService.indexAndClear();
    indexed.current = openId;
    knowledgeBaseService.setContext(projectId, filePath);
  }, [projectId, filePath, openId]);

  if (openFile === null) {
    return (
      <div className="files-view__placeholder">
        <h2 className="font-display">No file selected</h2>
        <p>{editorMode === "audio" ? "Select a Markdown file from the sidebar to work on its narration" : "Select a file from the sidebar to view its contents"}</p>
        <Button onClick={() => window.dispatchEvent(new Event(OPEN_ADD_DIALOG))}>Create File</Button>
      </div>
    );
  }
  const Viewer = FILE_VIEWERS[fileKind(openFile.fileName)];
  return (
    <div className="files-view">
      {/* One view per opening: a rename hands the same view its new path. */}
      <Viewer key={openFile.openId} projectId={projectId} filePath={openFile.filePath} fileName={openFile.fileName} pageWidth={pageWidthLimit(pageWidth)} />
    </div>
  );
}
