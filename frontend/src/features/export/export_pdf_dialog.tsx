// "Export as PDF": documents or screenplays of one tab rendered into one PDF.
import { exportPdf } from "../../bindings/commands";
import { FileExportDialog, type ExportKind } from "./file_export_dialog";
import { pdfTitle } from "./file_choice_rules";

const PDF_EXPORT: ExportKind = {
  tag: "ExportPdfDialog",
  title: "Export as PDF",
  keepsSelectionAcrossTabs: false,
  prompt: (tab) => (tab === "fountain" ? "Select script files to export as formatted screenplay PDF." : "Select files to include in your PDF export."),
  buttonLabel: (tab) => (tab === "fountain" ? "Export Script PDF" : "Export PDF"),
  tabCount: (tabFiles) => `(${tabFiles.length})`,
  save: { title: "Export as PDF", filter: "PDF", extension: "pdf" },
  success: "PDF exported successfully",
  run: async ({ projectId, projectName, filePaths, outputPath }) => {
    const result = await exportPdf({ projectId, filePaths, outputPath, title: pdfTitle(projectName) });
    if (result.status === "error") return result;
    const { outputPath: written, pageCount, fileSize } = result.data;
    return { status: "ok", data: { outputPath: written, fileSize, detail: `~${pageCount} pages` } };
  },
};

export function ExportPdfDialog({ projectId, projectName, onClose }: { projectId: string; projectName: string | null; onClose: () => void }) {
  return <FileExportDialog kind={PDF_EXPORT} projectId={projectId} projectName={projectName} onClose={onClose} />;
}
