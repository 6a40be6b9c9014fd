// "Export Files": chosen project files packed into a zip archive; the selection spans
// the tabs.
import { exportFiles } from "../../bindings/commands";
import { FileExportDialog, type ExportKind } from "./file_export_dialog";

const FILES_EXPORT: ExportKind = {
  tag: "ExportFilesDialog",
  title: "Export Files",
  keepsSelectionAcrossTabs: true,
  prompt: () => "Select files to include in your zip export.",
  buttonLabel: () => "Export Files",
  tabCount: (tabFiles, selected) => {
    const chosen = tabFiles.filter((file) => selected.has(file.filePath)).length;
    return chosen > 0 ? `${chosen}/${tabFiles.length}` : `${tabFiles.length}`;
  },
  save: { title: "Export Files", filter: "ZIP Archive", extension: "zip" },
  success: "Files exported successfully",
  run: async ({ projectId, filePaths, outputPath }) => {
    const result = await exportFiles({ projectId, filePaths, outputPath });
    if (result.status === "error") return result;
    const { outputPath: written, fileCount, fileSize } = result.data;
    return { status: "ok", data: { outputPath: written, fileSize, detail: `${fileCount} files` } };
  },
};

export function ExportFilesDialog({ projectId, projectName, onClose }: { projectId: string; projectName: string | null; onClose: () => void }) {
  return <FileExportDialog kind={FILES_EXPORT} projectId={projectId} projectName={projectName} onClose={onClose} />;
}
