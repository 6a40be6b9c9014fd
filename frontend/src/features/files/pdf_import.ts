// The steps of a PDF import that need no window: the chosen path and the name offered.
import { fileNameOf } from "../shell/path_names";

/** The dialog's answer as a path: a "file://" URL is decoded, null stays null. */
export function chosenPath(answer: unknown): string | null {
  const value = Array.isArray(answer) ? answer[0] : answer;
  if (typeof value !== "string" || value === "") return null;
  if (!value.startsWith("file://")) return value;
  return decodeURIComponent(new URL(value).pathname);
}

/** The name offered for the new document: the file's name without a final ".pdf" in any case. */
export function defaultImportName(path: string): string {
  return fileNameOf(path).replace(/\.pdf$/i, "");
}
