// The scratch paper: one document per project at its root, made the first time it is opened.
import { getFileContentWithJson, saveFileWithDualFormat } from "../../bindings/commands";
import type { HandleInfo } from "../../bindings/types";
import type { HandleItem } from "../editor/aids/handle_query";
import { fileNameOf } from "../shell/path_names";
import { fileRouteByPath } from "../files/tree_items";
import { causeOf, type Failure } from "../../ipc/command_failure";
import { failureMessage } from "../shell/error_sentences";
import { documentFile, type DocumentFile } from "../editor/document_save";

export const SCRATCH_PATH = ".scratch.md";
export const EMPTY_SCRATCH_JSON = JSON.stringify({ type: "doc", content: [{ type: "paragraph" }] });

export type ScratchLoad = { state: "ready"; file: DocumentFile } | { state: "error"; message: string };

// The native read names a file that is not there yet in its record.
const isMissing = (failed: Failure): boolean => causeOf(failed.record) === "no_such_file";

/** Reads the scratch paper, or creates it with one empty paragraph when it is missing. */
export async function loadScratchPaper(projectId: string): Promise<ScratchLoad> {
  const read = await getFileContentWithJson(projectId, SCRATCH_PATH);
  if (read.status === "ok") return { state: "ready", file: documentFile(projectId, SCRATCH_PATH, read.data) };
  if (!isMissing(read)) {
    console.error("Failed to load scratch paper:", read.error);
    return { state: "error", message: failureMessage(read) };
  }
  const created = await saveFileWithDualFormat(projectId, SCRATCH_PATH, EMPTY_SCRATCH_JSON, "");
  if (created.status === "error") {
    console.error("Failed to create scratch paper:", created.error);
    return { state: "error", message: failureMessage(created) };
  }
  return { state: "ready", file: { projectId, filePath: SCRATCH_PATH, content: "", jsonContent: EMPTY_SCRATCH_JSON } };
}

/** The project's handles as @handle items: the handle names the item, its file describes it. */
export function handleItems(handles: HandleInfo[]): HandleItem[] {
  return handles.map(({ handle, filePath }) => ({ value: handle, label: handle, description: filePath, filePath }));
}

/** Where choosing a handle goes: its file's route and the state the file view reads. */
export function handleDestination(projectId: string, filePath: string): { route: string; state: { filePath: string; fileName: string } } {
  return { route: fileRouteByPath(projectId, filePath), state: { filePath, fileName: fileNameOf(filePath) } };
}
