// The seam where the rich-text editor sits inside the document views. The views hand it
// the file and take back edits, counts, the save status and the save hook; until the
// editor joins, the document is shown read-only in its place.
import { useEffect, type RefObject } from "react";
import type { SaveStatus } from "./save_controller";
import { textCounts, type TextCounts } from "./text_counts";

export interface RichTextFile {
  projectId: string;
  filePath: string;
  /** The editor form from the sidecar, when there is one. */
  jsonContent: string | null;
  /** The markdown text. */
  content: string;
}

export interface RichTextEditorProps {
  file: RichTextFile;
  placeholder?: string;
  /** Every edit of the document. */
  onDirty?: () => void;
  onSaveStatusChange?: (status: SaveStatus) => void;
  onCounts?: (counts: TextCounts) => void;
  /** The save hook: receives the editor's flush while it lives. */
  flushSaveRef?: RefObject<(() => Promise<void>) | null>;
}

/** The document's text as it is stored, never parsed as HTML. */
export function ReadOnlyDocument({ file, onCounts }: RichTextEditorProps) {
  useEffect(() => onCounts?.(textCounts(file.content)), [file.content, onCounts]);
  return (
    <pre className="files-view__text" data-file-path={file.filePath}>
      {file.content}
    </pre>
  );
}

export const RichTextEditor = ReadOnlyDocument;
