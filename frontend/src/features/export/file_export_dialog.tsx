// The dialog the PDF and zip exports share: the project's exportable files by type, a
// selection, the shell's save dialog, the export and its result. What differs between
// the two is given by an `ExportKind`.
import { useEffect, useState } from "react";
import { getPdfExportManifest, type Result } from "../../bindings/commands";
import type { PdfExportableFile } from "../../bindings/types";
import { saveDialog } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { Spinner } from "../../ui/spinner";
import { chosenPath } from "../files/pdf_import";
import { failureSentence } from "../shell/error_sentences";
import { formatCount, formatSize } from "./export_numbers";
import {
  allOfTabSelected,
  defaultFileName,
  filesOfTab,
  firstTab,
  selectedPaths,
  selectionSummary,
  toggled,
  visibleTabs,
  withTabSelection,
  type FileType,
} from "./file_choice_rules";
import "./export.css";

export interface ExportOutcome {
  outputPath: string;
  fileSize: number;
  /** The line under the path: the page count or the number of files. */
  detail: string;
}

export interface ExportKind {
  /** The tag of the log lines. */
  tag: string;
  title: string;
  /** The selection is kept across tabs (zip) or cleared by a switch (PDF). */
  keepsSelectionAcrossTabs: boolean;
  prompt: (tab: FileType | null) => string;
  buttonLabel: (tab: FileType | null) => string;
  tabCount: (tabFiles: readonly PdfExportableFile[], selected: ReadonlySet<string>) => string;
  save: { title: string; filter: string; extension: string };
  success: string;
  run: (input: { projectId: string; projectName: string | null; filePaths: string[]; outputPath: string }) => Promise<Result<ExportOutcome>>;
}

type Manifest = { state: "loading" } | { state: "failed"; sentence: string } | { state: "ready"; files: PdfExportableFile[] };

export function FileExportDialog({ kind, projectId, projectName, onClose }: { kind: ExportKind; projectId: string; projectName: string | null; onClose: () => void }) {
  const [manifest, setManifest] = useState<Manifest>({ state: "loading" });
  const [tab, setTab] = useState<FileType | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<ExportOutcome | null>(null);

  useEffect(() => {
    let live = true;
    void getPdfExportManifest(projectId).then((result) => {
      if (!live) return;
      if (result.status === "error") {
        console.error(`[${kind.tag}] get_pdf_export_manifest failed:`, result.error);
        setManifest({ state: "failed", sentence: failureSentence(result) });
        return;
      }
      setManifest({ state: "ready", files: result.data });
      setTab(firstTab(result.data));
    });
    return () => {
      live = false;
    };
  }, [projectId, kind.tag]);

  const close = () => {
    if (!busy) onClose();
  };

  const files = manifest.state === "ready" ? manifest.files : [];
  const tabFiles = filesOfTab(files, tab);

  const chooseTab = (next: FileType) => {
    setTab(next);
    if (!kind.keepsSelectionAcrossTabs) setSelected(new Set());
  };

  const exportSelection = async () => {
    const outputPath = chosenPath(
      await saveDialog({ title: kind.save.title, defaultPath: defaultFileName(projectName, kind.save.extension), filters: [{ name: kind.save.filter, extensions: [kind.save.extension] }] }).catch((thrown: unknown) => {
        console.error(`[${kind.tag}] the save dialog failed:`, thrown);
        return null;
      }),
    );
    if (outputPath === null) return;
    setBusy(true);
    setError(null);
    const result = await kind.run({ projectId, projectName, filePaths: selectedPaths(files, selected), outputPath });
    setBusy(false);
    if (result.status === "error") {
      console.error(`[${kind.tag}] export failed:`, result.error);
      setError(failureSentence(result));
      return;
    }
    setOutcome(result.data);
  };

  if (outcome !== null) {
    return (
      <Modal open title="Export Complete" size="lg" onClose={onClose}>
        <div className="export-dialog export-result">
          <p className="export-result__headline">{kind.success}</p>
          <p className="export-result__path">{outcome.outputPath}</p>
          <p className="export-dialog__note">{outcome.detail}</p>
          <p className="export-dialog__note">{formatSize(outcome.fileSize)}</p>
          <div className="export-dialog__buttons">
            <Button onClick={onClose}>Done</Button>
          </div>
        </div>
      </Modal>
    );
  }

  const summaryFiles = kind.keepsSelectionAcrossTabs ? files : tabFiles;
  const tabs = visibleTabs(files);
  const allSelected = allOfTabSelected(tabFiles, selected);
  return (
    <Modal open title={kind.title} size="lg" onClose={close} closeOnBackdrop={!busy} closeOnEscape={!busy}>
      <div className="export-dialog">
        {manifest.state === "loading" && (
          <p className="export-dialog__note export-dialog__loading">
            <Spinner size="sm" /> Loading files...
          </p>
        )}
        {manifest.state === "failed" && (
          <p className="export-dialog__error" role="alert">
            {manifest.sentence}
          </p>
        )}
        {manifest.state === "ready" && files.length === 0 && <p className="export-dialog__note">No exportable files found in this project.</p>}
        {manifest.state === "ready" && files.length > 0 && (
          <>
            {tabs.length > 0 && (
              <div className="export-tabs" role="tablist">
                {tabs.map((entry) => (
                  <button key={entry.type} type="button" role="tab" aria-selected={entry.type === tab} className="export-tabs__tab" onClick={() => chooseTab(entry.type)}>
                    <span>{entry.label}</span> <span className="export-tabs__count">{kind.tabCount(filesOfTab(files, entry.type), selected)}</span>
                  </button>
                ))}
              </div>
            )}
            <div className="export-dialog__row">
              <p className="export-dialog__note">{kind.prompt(tab)}</p>
              {tabFiles.length > 1 && (
                <Button variant="ghost" size="sm" onClick={() => setSelected(withTabSelection(selected, tabFiles, !allSelected))}>
                  {allSelected ? "Deselect All" : "Select All"}
                </Button>
              )}
            </div>
            <ul className="export-list">
              {tabFiles.map((file) => (
                <li key={file.filePath} className="export-list__row">
                  <label className="export-list__label">
                    <input type="checkbox" checked={selected.has(file.filePath)} onChange={() => setSelected(toggled(selected, file.filePath))} />
                    <span className="export-list__path">{file.filePath}</span>
                  </label>
                  <span className="export-dialog__note">{formatCount(file.wordCount)} words</span>
                </li>
              ))}
            </ul>
            <p className="export-dialog__note export-dialog__summary">{selectionSummary(summaryFiles, selected)}</p>
          </>
        )}
        {error !== null && (
          <p className="export-dialog__error" role="alert">
            {error}
          </p>
        )}
        <div className="export-dialog__buttons">
          <Button onClick={() => void exportSelection()} disabled={busy || selected.size === 0 || manifest.state !== "ready"}>
            {busy ? "Exporting..." : kind.buttonLabel(tab)}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
