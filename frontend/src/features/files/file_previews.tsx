// The view each kind of file opens in.
import type { ComponentType } from "react";
import { FileEditor } from "../document_views/file_editor";
import type { FileViewerProps } from "../document_views/file_viewer_props";
import { ImagePreview } from "../document_views/image_preview";
import { MarkdownEditor } from "../document_views/markdown_editor";
import { ScriptEditor } from "../screenplay/script_editor";
import type { FileKind } from "./file_kinds";

export const FILE_VIEWERS: Record<FileKind, ComponentType<FileViewerProps>> = {
  image: ImagePreview,
  screenplay: ScriptEditor,
  markdown: MarkdownEditor,
  other: FileEditor,
};
