// The save status a document view's footer shows.
import { failureSentence } from "../shell/error_sentences";
import type { SaveStatus } from "../editor/save_controller";
import { savedAt } from "./text_counts";
import "./document_views.css";

/** What a footer says about saving; a failure says the edits are kept. */
export function saveStatusText(status: SaveStatus): string | null {
  if (status.isSaving) return "Saving...";
  if (status.error !== null) return `Save failed: ${failureSentence(status.error)} Your edits are kept and will be saved again.`;
  return status.lastSaved === null ? null : savedAt(status.lastSaved);
}

export function SaveStatusLine({ status }: { status: SaveStatus }) {
  const text = saveStatusText(status);
  if (text === null) return null;
  return (
    <span className={status.error === null ? "document-view__saved" : "document-view__save-error"} role={status.error === null ? undefined : "alert"}>
      {text}
    </span>
  );
}

export const NOT_SAVED: SaveStatus = { isSaving: false, lastSaved: null, error: null };
