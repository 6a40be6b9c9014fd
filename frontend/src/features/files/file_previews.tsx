// The view each kind of file opens in.
import type { ComponentType } from "react";
import { FileEditor } from "../document_views/file_editor";
import { ImagePreview } from "../document_views/image_preview";
import { MarkdownEditor } from "../document_views/markdown_editor";
import { ScriptEditor } from "../screenplay/script_editor";
import type { FileKind } from "./file_kinds";

export interface FileViewerProps {
  projectId: string;
  filePath: string;
  fileName: string;
  /** The limit of the text column, a CSS length or "none". */
  pageWidth: string;
}

export const FILE_VIEWERS: Record<FileKind, ComponentType<FileViewerProps>> = {
  image: ImagePreview,
  screenplay: ScriptEditor,
  markdown: MarkdownEditor,
  other: FileEditor,
};
