// The states a document view shows around its content: loading, a failed load with its
// retry, and the save status of its footer.
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import { sentenceFor } from "../shell/error_sentences";
import type { SaveStatus } from "../editor/save_controller";
import { savedAt } from "./text_counts";
import "./document_views.css";

export function ViewLoading({ label }: { label?: string }) {
  return (
    <div className="document-view__centred">
      <Spinner /> {label}
    </div>
  );
}

/** A failed load; "Retry" reloads the whole interface. */
export function ViewError({ title, message }: { title: string; message: string }) {
  return (
    <div className="document-view__error" role="alert">
      <h2>{title}</h2>
      <p>{message}</p>
      <Button onClick={() => window.location.reload()}>Retry</Button>
    </div>
  );
}

/** What a footer says about saving; a failure says the edits are kept. */
export function saveStatusText(status: SaveStatus): string | null {
  if (status.isSaving) return "Saving...";
  if (status.error !== null) return `Save failed: ${sentenceFor(status.error)} Your edits are kept and will be saved again.`;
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
