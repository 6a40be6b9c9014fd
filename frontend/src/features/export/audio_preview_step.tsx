// The preview step of the audio export: the chosen chapters in order with their tracks,
// the narration played through the shared play-all player, chapters renamed and moved.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { reorderChapters, updateChapterName } from "../../bindings/commands";
import type { ExportableFile } from "../../bindings/types";
import { Button } from "../../ui/button";
import { playAllPlayer } from "../audio/play_all_player";
import { useDocumentParagraphs } from "../storyboard/use_document_paragraphs";
import { moveEntry, plural, previewTracks, totalDuration, trackLabel } from "./audio_export_rules";
import { ChapterRenameDialog } from "./chapter_rename_dialog";
import { formatDuration } from "./export_numbers";

export interface AudioPreviewStepProps {
  projectId: string;
  /** The chosen files in chapter order. */
  chapters: ExportableFile[];
  onRenamed: (filePath: string, chapterName: string) => void;
  onReordered: (filePaths: string[]) => void;
  onExport: () => void;
}

export function AudioPreviewStep({ projectId, chapters, onRenamed, onReordered, onExport }: AudioPreviewStepProps) {
  const player = useSyncExternalStore(playAllPlayer.subscribe, playAllPlayer.getSnapshot);
  const [claimed, setClaimed] = useState(false);
  const [reordering, setReordering] = useState(false);
  const [renaming, setRenaming] = useState<ExportableFile | null>(null);
  const held = useRef(false);
  const tracks = previewTracks(chapters);
  const paragraphs = useDocumentParagraphs(
    projectId,
    chapters.map((file) => file.filePath),
  );

  // Leaving the step (Back, closing the dialog) hands the player back to the open document.
  useEffect(
    () => () => {
      if (held.current) void playAllPlayer.releaseQueue();
    },
    [],
  );

  const playing = claimed && player.playingIndex >= 0 ? tracks[player.playingIndex] : undefined;

  const togglePlay = async () => {
    if (!claimed) {
      held.current = true;
      setClaimed(true);
      await playAllPlayer.claimQueue(tracks.map((entry) => entry.track));
      await playAllPlayer.play({ startIndex: 0 });
    } else if (player.active) {
      playAllPlayer.pause();
    } else {
      await playAllPlayer.play();
    }
  };

  const move = (index: number, delta: -1 | 1) => {
    const order = moveEntry(
      chapters.map((file) => file.filePath),
      index,
      delta,
    );
    onReordered(order);
    void reorderChapters(projectId, order).then((result) => {
      if (result.status === "error") console.error("[ExportAudioDialog] reorder_chapters failed:", result.error);
    });
  };

  const rename = (file: ExportableFile, chapterName: string) => {
    setRenaming(null);
    void updateChapterName(projectId, file.filePath, chapterName).then((result) => {
      if (result.status === "error") console.error("[ExportAudioDialog] update_chapter_name failed:", result.error);
      else onRenamed(file.filePath, chapterName);
    });
  };

  return (
    <>
      <div className="export-dialog__row">
        <div>
          <p className="export-dialog__note">Total duration</p>
          <p className="export-audio__total">{formatDuration(totalDuration(chapters))}</p>
        </div>
        <Button onClick={onExport}>Export</Button>
      </div>
      <div className="export-audio__player">
        <button type="button" className="export-audio__play" aria-label={claimed && player.active ? "Pause preview" : "Play preview"} onClick={() => void togglePlay()} disabled={tracks.length === 0}>
          {claimed && player.active ? "❚❚" : "▶"}
        </button>
        {playing !== undefined && player.active ? (
          <div className="export-audio__status">
            <p>Now Playing: {playing.chapterName}</p>
            <p className="export-dialog__note">
              Track {player.playingIndex + 1} of {tracks.length}
            </p>
          </div>
        ) : (
          <p className="export-audio__status">{plural(tracks.length, "track ready to preview", "tracks ready to preview")}</p>
        )}
      </div>
      <div className="export-audio__chapters">
        {chapters.map((file, index) => (
          <section key={file.filePath} className="export-audio__chapter" data-file-path={file.filePath}>
            <header className="export-dialog__row">
              <button type="button" className="export-audio__chapter-name" title="Click to rename chapter" onClick={() => setRenaming(file)}>
                {file.chapterName}
              </button>
              <span className="export-dialog__note">{formatDuration(file.totalDurationSecs)}</span>
              {reordering && (
                <span className="export-audio__moves">
                  <Button variant="ghost" size="sm" disabled={index === 0} onClick={() => move(index, -1)}>
                    Move up
                  </Button>
                  <Button variant="ghost" size="sm" disabled={index === chapters.length - 1} onClick={() => move(index, 1)}>
                    Move down
                  </Button>
                </span>
              )}
            </header>
            {!reordering && (
              <ol className="export-audio__tracks">
                {file.tracks.map((track) => (
                  <li key={track.paragraphId}>
                    <div className={`export-audio__track${playing?.filePath === file.filePath && playing.track.id === track.paragraphId ? " export-audio__track--playing" : ""}`}>
                      <span>{trackLabel(track, paragraphs.get(file.filePath) ?? [])}</span>
                      {track.durationSecs != null && <span className="export-dialog__note">{formatDuration(track.durationSecs)}</span>}
                    </div>
                    {(track.pauseAfterSecs ?? 0) > 0 && <div className="export-audio__pause">{track.pauseAfterSecs}s pause</div>}
                  </li>
                ))}
              </ol>
            )}
          </section>
        ))}
      </div>
      <div className="export-audio__options">
        <p className="export-dialog__note">{reordering ? "Drag chapters to reorder" : "Chapter options"}</p>
        <Button variant="secondary" size="sm" onClick={() => setReordering(!reordering)}>
          {reordering ? "Done" : "Reorder Chapters"}
        </Button>
      </div>
      {renaming !== null && <ChapterRenameDialog name={renaming.chapterName} onSave={(name) => rename(renaming, name)} onCancel={() => setRenaming(null)} />}
    </>
  );
}
