// The Shots view: the storyboard laid out against the manuscript, one chapter per
// document with its coverage bar and shot cards, rendered in growing batches.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { listProjectFiles } from "../../bindings/commands";
import type { ProjectFile } from "../../bindings/types";
import { ask } from "../../ipc/facilities";
import { failureMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { AddChapterPopup } from "./add_chapter_popup";
import { anchorPicker } from "./anchor_picker_service";
import { cardQuotas } from "./card_budget";
import { ChapterSection } from "./chapter_section";
import { storyboardShots } from "./shots_service";
import type { SurfaceViewProps } from "./surface_routes";
import { ADDED_CHAPTERS_KEY, chaptersShown, chapterTitle, COLLAPSED_CHAPTERS_KEY, isAnchored, readStoredList, writeStoredList, type Chapter } from "./timeline_chapters";
import { useCardBudget } from "./use_card_budget";
import { useDocumentParagraphs } from "./use_document_paragraphs";

function useStoredList(key: string): [string[], (update: (list: string[]) => string[]) => void] {
  const [list, setList] = useState(() => readStoredList(localStorage, key));
  const update = useCallback(
    (change: (current: string[]) => string[]) =>
      setList((current) => {
        const next = change(current);
        writeStoredList(localStorage, key, next);
        return next;
      }),
    [key],
  );
  return [list, update];
}

function useTextFiles(projectId: string): ProjectFile[] | null {
  const [files, setFiles] = useState<ProjectFile[] | null>(null);
  useEffect(() => {
    let live = true;
    void listProjectFiles(projectId).then((result) => {
      if (!live) return;
      if (result.status === "error") console.error("[ShotsView] list_project_files failed:", result.error);
      setFiles(result.status === "ok" ? result.data.filter((file) => file.is_text) : []);
    });
    return () => {
      live = false;
    };
  }, [projectId]);
  return files;
}

export function ShotsView({ projectId, openShot }: SurfaceViewProps) {
  const state = useSyncExternalStore(storyboardShots.subscribe, storyboardShots.getSnapshot);
  const textFiles = useTextFiles(projectId);
  const [added, updateAdded] = useStoredList(ADDED_CHAPTERS_KEY + projectId);
  const [collapsed, updateCollapsed] = useStoredList(COLLAPSED_CHAPTERS_KEY + projectId);
  const [adding, setAdding] = useState(false);

  const chapters = useMemo(() => chaptersShown(state.shotsByFilePath, textFiles ?? [], added), [state.shotsByFilePath, textFiles, added]);
  const paragraphs = useDocumentParagraphs(
    projectId,
    chapters.map((chapter) => chapter.filePath),
  );
  const anchoredOf = (chapter: Chapter) => (state.shotsByFilePath.get(chapter.filePath) ?? []).filter(isAnchored);
  const expandedCounts = chapters.map((chapter) => (collapsed.includes(chapter.filePath) ? 0 : anchoredOf(chapter).length));
  const total = expandedCounts.reduce((sum, count) => sum + count, 0);
  const [budget, sentinel] = useCardBudget(total);
  const quotas = cardQuotas(budget, expandedCounts);

  const expand = (filePath: string) => updateCollapsed((list) => list.filter((path) => path !== filePath));
  const toggle = (filePath: string) => updateCollapsed((list) => (list.includes(filePath) ? list.filter((path) => path !== filePath) : [...list, filePath]));
  const remove = async (chapter: Chapter) => {
    const confirmed = await ask(`Remove chapter "${chapterTitle(chapter.name)}"?`, { title: "Remove chapter", kind: "warning" }).catch((error: unknown) => {
      console.error("[ShotsView] confirm failed:", error);
      return false;
    });
    if (confirmed) updateAdded((list) => list.filter((name) => name !== chapter.name));
  };
  const newShot = (chapter: Chapter) => {
    const ids = (paragraphs.get(chapter.filePath) ?? []).map((paragraph) => paragraph.id);
    void anchorPicker.open(projectId, chapter.filePath, storyboardShots.takenRangesByPositionFor(chapter.filePath), {
      onConfirm: (choice) => {
        void storyboardShots
          .createWithCarryOver(
            { projectId, filePath: chapter.filePath, framing: "none", startParagraphId: choice.startParagraphId, endParagraphId: choice.endParagraphId, anchorPosition: choice.position },
            ids,
          )
          .then((result) => {
            if (result.status === "error") ToastService.show(`Couldn't create shot. ${failureMessage(result)}`);
            else expand(chapter.filePath);
          });
      },
    });
  };

  const shownNames = new Set(chapters.map((chapter) => chapter.name));
  const addable = textFiles === null ? null : textFiles.filter((file) => !shownNames.has(file.name));
  const addButton = (
    <div className="sb-add-chapter">
      <button type="button" className="ui-button ui-button--secondary ui-button--md" onClick={() => setAdding(!adding)}>
        Add chapter
      </button>
      {adding && (
        <AddChapterPopup
          files={addable}
          onClose={() => setAdding(false)}
          onPick={(file) => {
            updateAdded((list) => (list.includes(file.name) ? list : [...list, file.name]));
            setAdding(false);
          }}
        />
      )}
    </div>
  );

  if (chapters.length === 0) {
    return (
      <div className="sb-shots sb-shots--empty">
        <h1 className="sb-shots-heading">Shots</h1>
        <p className="sb-shots-empty-title">No chapters yet</p>
        <p className="sb-shots-lede">Add a chapter from your manuscript to begin laying out shots.</p>
        {addButton}
      </div>
    );
  }

  return (
    <div className="sb-shots">
      <h1 className="sb-shots-heading">Shots</h1>
      <p className="sb-shots-lede">Every image in your book, anchored to the passage it illustrates.</p>
      {chapters.map((chapter, index) => (
        <ChapterSection
          key={chapter.filePath}
          chapter={chapter}
          shots={anchoredOf(chapter)}
          paragraphs={paragraphs.get(chapter.filePath) ?? null}
          collapsed={collapsed.includes(chapter.filePath)}
          quota={quotas[index] ?? 0}
          thumbnailEpoch={storyboardShots.thumbnailEpoch}
          onToggle={() => toggle(chapter.filePath)}
          onRemove={() => void remove(chapter)}
          onNewShot={() => newShot(chapter)}
          onOpenShot={openShot}
        />
      ))}
      <div ref={sentinel} className="sb-sentinel" aria-hidden="true" />
      <hr className="sb-rule" />
      {addButton}
    </div>
  );
}
