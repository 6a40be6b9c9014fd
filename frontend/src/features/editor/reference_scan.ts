// A prose document's @mentions, kept as its references each time it is saved, for the
// metadata dialog to list. Screenplays are not scanned: Fountain's "@" forces a character.
import { scanFileReferences } from "../../bindings/commands";

/** Replaces the document's stored references by those of its saved text; a failure is only logged. */
export function scanReferences(projectId: string, filePath: string, markdown: string): void {
  void scanFileReferences(projectId, filePath, markdown).then((result) => {
    if (result.status === "error") console.error("[references] scan_file_references failed:", result.error);
  });
}
