// The first step of the audio export: which documents' narration goes into the file.
import type { ExportableFile } from "../../bindings/types";
import { Button } from "../../ui/button";
import { allAudioSelected, plural, renderedCount, renderedShare, selectAllAudio, selectedInChapterOrder, totalDuration } from "./audio_export_rules";
import { toggled } from "./file_choice_rules";
import { formatDuration } from "./export_numbers";

export function AudioSelectStep({ files, selected, onSelect, onPreview }: { files: ExportableFile[]; selected: ReadonlySet<string>; onSelect: (next: ReadonlySet<string>) => void; onPreview: () => void }) {
  if (files.length === 0) return <p className="export-dialog__note">No audio tracks found. Generate audio for your files first.</p>;
  const allSelected = allAudioSelected(files, selected);
  const chosen = selectedInChapterOrder(files, selected);
  return (
    <>
      <div className="export-dialog__row">
        <p className="export-dialog__note">Select files to include in your audiobook export.</p>
        <Button variant="ghost" size="sm" onClick={() => onSelect(allSelected ? new Set() : selectAllAudio(files))}>
          {allSelected ? "Deselect All" : "Select All"}
        </Button>
      </div>
      <ul className="export-list">
        {files.map((file) => (
          <li key={file.filePath} className="export-list__row" data-file-path={file.filePath}>
            <label className="export-list__label">
              <input type="checkbox" disabled={!file.hasAudio} checked={selected.has(file.filePath)} onChange={() => onSelect(toggled(selected, file.filePath))} />
              <span className="export-list__name">{file.fileName}</span>
              <span className="export-list__path">{file.filePath}</span>
            </label>
            <span className={`export-list__tracks export-list__tracks--${renderedShare(file)}`}>
              {renderedCount(file)}/{file.trackCount} tracks
            </span>
            {file.totalDurationSecs > 0 && <span className="export-dialog__note">{formatDuration(file.totalDurationSecs)}</span>}
          </li>
        ))}
      </ul>
      <div className="export-dialog__footer">
        <span className="export-dialog__note">
          {plural(chosen.length, "file selected", "files selected")} · {formatDuration(totalDuration(chosen))}
        </span>
        <Button onClick={onPreview} disabled={chosen.length === 0}>
          Preview
        </Button>
      </div>
    </>
  );
}
