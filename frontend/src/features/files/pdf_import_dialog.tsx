// Importing a PDF as a Markdown document: the shell's file dialog chooses it, this
// dialog names the new document and runs the import.
import { useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { importPdfToMarkdown, type Result } from "../../bindings/commands";
import { openDialog } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";
import { ConfirmService } from "../shell/confirm_service";
import { sentenceFor } from "../shell/error_sentences";
import { AppEvents } from "../../ipc/app_events";
import { fileNameOf } from "../shell/path_names";
import { chosenPath, defaultImportName } from "./pdf_import";
import { fileRouteByPath } from "./tree_items";

/** Asks the shell for one PDF; null when the person cancelled. */
export async function choosePdf(): Promise<string | null> {
  try {
    return chosenPath(await openDialog({ title: "Select a PDF file to import", multiple: false, directory: false, filters: [{ name: "PDF Files", extensions: ["pdf"] }] }));
  } catch (error) {
    console.error("[PdfImport] the file dialog failed:", error);
    void ConfirmService.tell("Import PDF", "Failed to select PDF file");
    return null;
  }
}

export function PdfImportDialog({ projectId, sourcePath, onClose }: { projectId: string; sourcePath: string; onClose: () => void }) {
  const [name, setName] = useState(() => defaultImportName(sourcePath));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const navigate = useNavigate();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const destination = name.trim();
    if (destination === "") {
      setError("Please enter a filename");
      return;
    }
    setBusy(true);
    setError(null);
    const result = await importPdfToMarkdown(projectId, sourcePath, destination).catch((thrown: unknown): Result<string> => ({ status: "error", error: String(thrown) }));
    setBusy(false);
    if (result.status === "error") {
      console.error("[PdfImport] import failed:", result.error);
      setError(sentenceFor(`Failed to import PDF: ${result.error}`, result.kind, result.record));
      return;
    }
    navigate(fileRouteByPath(projectId, result.data), { state: { filePath: result.data, fileName: fileNameOf(result.data) } });
    AppEvents.emit("files:refresh-tree", undefined);
    onClose();
  };

  return (
    <Modal open title="Import PDF" size="md" onClose={onClose} closeOnBackdrop={!busy} closeOnEscape={!busy} initialFocus={input}>
      <form className="files-dialog" onSubmit={submit}>
        <p className="files-dialog__note">
          This PDF will be converted to Markdown format. Text content will be extracted and saved as a <code>.md</code> file in your project.
        </p>
        <div>
          <p className="ui-field__label">Selected File</p>
          <p className="files-dialog__note">{fileNameOf(sourcePath)}</p>
        </div>
        <div className="files-dialog__suffix">
          <TextInput ref={input} label="Save As" value={name} placeholder="Enter filename" onChange={(event) => setName(event.target.value)} />
          <span>.md</span>
        </div>
        {error !== null && (
          <p className="files-dialog__error" role="alert">
            {error}
          </p>
        )}
        <div className="files-dialog__buttons">
          <Button variant="secondary" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || name.trim() === ""}>
            {busy ? "Importing..." : "Import"}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
