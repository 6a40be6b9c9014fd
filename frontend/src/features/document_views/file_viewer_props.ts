// What the file view hands the viewer of each kind of file.
export interface FileViewerProps {
  projectId: string;
  filePath: string;
  fileName: string;
  /** The limit of the text column, a CSS length or "none". */
  pageWidth: string;
}
