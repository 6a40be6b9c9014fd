// The rules the PDF and zip dialogs share: the file-type tabs, which files a tab lists,
// the two ways a selection meets the tabs, the summary line and the names offered.
import type { PdfExportableFile } from "../../bindings/types";
import { formatCount } from "./export_numbers";

export type FileType = "md" | "txt" | "fountain";

export const FILE_TYPE_TABS: ReadonlyArray<{ type: FileType; label: string }> = [
  { type: "md", label: "Documents (.md)" },
  { type: "txt", label: "Plain Text (.txt)" },
  { type: "fountain", label: "Scripts (.fountain)" },
];

const FIRST_TAB_PREFERENCE: readonly FileType[] = ["md", "fountain", "txt"];

const typesIn = (files: readonly PdfExportableFile[]) => new Set(files.map((file) => file.fileType));

/** The tabs on show: in their fixed order, and none unless the project has more than one type. */
export function visibleTabs(files: readonly PdfExportableFile[]): typeof FILE_TYPE_TABS {
  const types = typesIn(files);
  const shown = FILE_TYPE_TABS.filter((tab) => types.has(tab.type));
  return shown.length > 1 ? shown : [];
}

/** The tab chosen at the start: documents first, then scripts, then plain text. */
export function firstTab(files: readonly PdfExportableFile[]): FileType | null {
  const types = typesIn(files);
  return FIRST_TAB_PREFERENCE.find((type) => types.has(type)) ?? null;
}

export function filesOfTab(files: readonly PdfExportableFile[], tab: FileType | null): PdfExportableFile[] {
  return files.filter((file) => file.fileType === tab);
}

export function allOfTabSelected(tabFiles: readonly PdfExportableFile[], selected: ReadonlySet<string>): boolean {
  return tabFiles.length > 0 && tabFiles.every((file) => selected.has(file.filePath));
}

/** "Select All" and "Deselect All" act on the tab's files; the rest of the selection stays. */
export function withTabSelection(selected: ReadonlySet<string>, tabFiles: readonly PdfExportableFile[], select: boolean): Set<string> {
  const next = new Set(selected);
  for (const file of tabFiles) {
    if (select) next.add(file.filePath);
    else next.delete(file.filePath);
  }
  return next;
}

export function toggled(selected: ReadonlySet<string>, path: string): Set<string> {
  const next = new Set(selected);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return next;
}

/** "{selected} of {counted} files selected", with the chosen files' words when there are any. */
export function selectionSummary(counted: readonly PdfExportableFile[], selected: ReadonlySet<string>): string {
  const chosen = counted.filter((file) => selected.has(file.filePath));
  const words = chosen.reduce((sum, file) => sum + file.wordCount, 0);
  const line = `${chosen.length} of ${counted.length} files selected`;
  return chosen.length > 0 ? `${line} (${formatCount(words)} words)` : line;
}

/** The selected paths in the manifest's order. */
export function selectedPaths(files: readonly PdfExportableFile[], selected: ReadonlySet<string>): string[] {
  return files.filter((file) => selected.has(file.filePath)).map((file) => file.filePath);
}

/** The file name the save dialog offers: the project's name, or "export" without one. */
export function defaultFileName(projectName: string | null, extension: string): string {
  const name = projectName?.trim() ?? "";
  return `${name === "" ? "export" : name}.${extension}`;
}

/** The title sent with a PDF: the project's name, null without one. */
export function pdfTitle(projectName: string | null): string | null {
  const name = projectName?.trim() ?? "";
  return name === "" ? null : name;
}
