// "Export Audio": the project's rendered narration joined into one audio file, in steps:
// choose the documents, preview and arrange the chapters, pick the format, add the
// audiobook details, then save. The dialog is mounted per opening, so closing it resets
// every step.
import { useEffect, useState } from "react";
import { exportAudio, getExportAudioManifest } from "../../bindings/commands";
import type { ExportableFile, ExportAudioResult } from "../../bindings/types";
import { saveDialog } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { Spinner } from "../../ui/spinner";
import { chosenPath } from "../files/pdf_import";
import { failureSentence } from "../shell/error_sentences";
import { AudioDetailsStep } from "./audio_details_step";
import { audiobookMetadata, audioFormat, DEFAULT_AUDIO_FORMAT, EMPTY_DETAILS, selectedInChapterOrder, takesDetails, withChapterOrder, type AudioFormatId } from "./audio_export_rules";
import { AudioFormatStep } from "./audio_format_step";
import { AudioPreviewStep } from "./audio_preview_step";
import { AudioSelectStep } from "./audio_select_step";
import { formatDuration, formatSize } from "./export_numbers";
import "./export.css";

type Step = "select" | "preview" | "format" | "details";

type Manifest = { state: "loading" } | { state: "failed"; sentence: string } | { state: "ready"; files: ExportableFile[] };

const PREVIOUS: Record<Step, Step> = { select: "select", preview: "select", format: "preview", details: "format" };

export function ExportAudioDialog({ projectId, onClose }: { projectId: string; onClose: () => void }) {
  const [manifest, setManifest] = useState<Manifest>({ state: "loading" });
  const [step, setStep] = useState<Step>("select");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [format, setFormat] = useState<AudioFormatId>(DEFAULT_AUDIO_FORMAT);
  const [details, setDetails] = useState(EMPTY_DETAILS);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<ExportAudioResult | null>(null);

  useEffect(() => {
    let live = true;
    void getExportAudioManifest(projectId).then((answer) => {
      if (!live) return;
      if (answer.status === "error") {
        console.error("[ExportAudioDialog] get_export_audio_manifest failed:", answer.error);
        setManifest({ state: "failed", sentence: failureSentence(answer) });
      } else {
        setManifest({ state: "ready", files: answer.data });
      }
    });
    return () => {
      live = false;
    };
  }, [projectId]);

  const files = manifest.state === "ready" ? manifest.files : [];
  const chapters = selectedInChapterOrder(files, selected);
  const setFiles = (change: (files: ExportableFile[]) => ExportableFile[]) => setManifest((current) => (current.state === "ready" ? { state: "ready", files: change(current.files) } : current));

  const back = () => {
    setError(null);
    setStep(PREVIOUS[step]);
  };

  const runExport = async () => {
    const chosen = audioFormat(format);
    const outputPath = chosenPath(
      await saveDialog({ defaultPath: `audiobook.${chosen.extension}`, filters: [{ name: chosen.label, extensions: [chosen.extension] }] }).catch((thrown: unknown) => {
        console.error("[ExportAudioDialog] the save dialog failed:", thrown);
        return null;
      }),
    );
    if (outputPath === null) return;
    setBusy(true);
    setError(null);
    const answer = await exportAudio({ projectId, filePaths: chapters.map((file) => file.filePath), outputPath, format, metadata: audiobookMetadata(format, details) });
    setBusy(false);
    if (answer.status === "error") {
      console.error("[ExportAudioDialog] export_audio failed:", answer.error);
      setError(failureSentence(answer));
      return;
    }
    setResult(answer.data);
  };

  const exportButton = (
    <Button onClick={() => void runExport()} disabled={busy}>
      {busy ? "Exporting..." : "Export"}
    </Button>
  );

  const body = () => {
    if (result !== null) {
      return (
        <div className="export-result">
          <p className="export-result__headline">Export Complete</p>
          <p className="export-result__path">{result.outputPath}</p>
          <p className="export-dialog__note">
            {formatDuration(result.durationSecs)} · {formatSize(result.fileSize, "GB")}
          </p>
          <div className="export-dialog__buttons">
            <Button onClick={onClose}>Done</Button>
          </div>
        </div>
      );
    }
    if (manifest.state === "loading") {
      return (
        <p className="export-dialog__note export-dialog__loading">
          <Spinner size="sm" /> Loading audio tracks...
        </p>
      );
    }
    if (manifest.state === "failed") {
      return (
        <p className="export-dialog__error" role="alert">
          {manifest.sentence}
        </p>
      );
    }
    switch (step) {
      case "select":
        return <AudioSelectStep files={files} selected={selected} onSelect={setSelected} onPreview={() => setStep("preview")} />;
      case "preview":
        return (
          <>
            <AudioPreviewStep
              projectId={projectId}
              chapters={chapters}
              onRenamed={(filePath, chapterName) => setFiles((all) => all.map((file) => (file.filePath === filePath ? { ...file, chapterName } : file)))}
              onReordered={(order) => setFiles((all) => withChapterOrder(all, order))}
              onExport={() => setStep("format")}
            />
            <div className="export-dialog__buttons export-dialog__buttons--start">
              <Button variant="secondary" onClick={back}>
                Back
              </Button>
            </div>
          </>
        );
      case "format":
      case "details":
        return (
          <>
            {step === "format" ? <AudioFormatStep format={format} onChoose={setFormat} /> : <AudioDetailsStep details={details} onChange={setDetails} />}
            {error !== null && (
              <p className="export-dialog__error" role="alert">
                {error}
              </p>
            )}
            <div className="export-dialog__buttons">
              <Button variant="secondary" onClick={back} disabled={busy}>
                Back
              </Button>
              {step === "format" && takesDetails(format) ? <Button onClick={() => setStep("details")}>Next</Button> : exportButton}
            </div>
          </>
        );
    }
  };

  return (
    <Modal open title="Export Audio" size="xl" onClose={onClose} closeOnBackdrop={!busy}>
      <div className="export-dialog">{body()}</div>
    </Modal>
  );
}
