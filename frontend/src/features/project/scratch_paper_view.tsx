// The scratch paper panel beside the text: a free page of the project with its @handles.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";
import type { HandleItem } from "../editor/aids/handle_query";
import { useProjectHandles } from "./use_project_handles";
import { RichTextEditor } from "../document_views/rich_text_slot";
import { handleDestination, handleItems, loadScratchPaper, type ScratchLoad } from "./scratch_paper";
import { ViewError, ViewLoading } from "../../ui/view_states";
import { NOT_SAVED, SaveStatusLine } from "../document_views/view_states";
import type { TextCounts } from "../document_views/text_counts";

export const SCRATCH_PLACEHOLDER = "Scratch Paper: Type / for commands";

export function ScratchPaperView({ projectId }: { projectId: string }) {
  const [load, setLoad] = useState<ScratchLoad | null>(null);
  const [status, setStatus] = useState(NOT_SAVED);
  const [counts, setCounts] = useState<TextCounts>({ words: 0, chars: 0 });
  const { handles } = useProjectHandles(projectId);
  const items = useMemo(() => handleItems(handles), [handles]);
  const navigate = useNavigate();

  useEffect(() => {
    let live = true;
    setLoad(null);
    void loadScratchPaper(projectId).then((result) => {
      if (live) setLoad(result);
    });
    return () => {
      live = false;
    };
  }, [projectId]);

  const open = useCallback(
    (item: HandleItem) => {
      const { route, state } = handleDestination(projectId, item.filePath);
      navigate(route, { state });
    },
    [navigate, projectId],
  );

  if (load === null) return <ViewLoading label="Loading scratch paper..." />;
  if (load.state === "error") return <ViewError title="Failed to load scratch paper" message={load.message} />;
  return (
    <div className="document-view scratch-paper" data-file-path={load.file.filePath}>
      <div className="document-view__body scratch-paper__body">
        <RichTextEditor file={load.file} placeholder={SCRATCH_PLACEHOLDER} suggestions={items} onNavigate={open} onSaveStatusChange={setStatus} onCounts={setCounts} />
      </div>
      <footer className="document-view__footer">
        <span>{counts.words} words</span>
        <span>{counts.chars} characters</span>
        <SaveStatusLine status={status} />
      </footer>
    </div>
  );
}
