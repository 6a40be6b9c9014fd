// The one way a document editor saves: both the prose editor and the screenplay editor build
// their save controller here, so each checks the file on disk before it writes, tells the
// writer of edits a closed view could not write, and a view opened on such edits takes them
// over. Only what each editor writes differs: its kind, its log tag and its serialisation.
import type { Editor } from "@tiptap/core";
import { useEffect, useRef, type RefObject } from "react";
import { getFileContentWithJson, type Result } from "../../bindings/commands";
import type { FileContentWithJsonResponse } from "../../bindings/types";
import { closedSaveToast, DocumentSaveController, outsideChangeToast, type FlushSave, type SaveStatus, type SerializedDocument } from "./save_controller";

/** A document as its view opens it. */
export interface DocumentFile {
  projectId: string;
  filePath: string;
  /** The editor form from the sidecar, when there is one that holds anything. */
  jsonContent: string | null;
  /** The text on disk (markdown, or Fountain for a screenplay). */
  content: string;
  /** The JSON holds edits a closed view left unsaved, not yet in `content`. */
  unsavedEdits?: true;
}

/** A file as it was read from disk. */
export function documentFile(projectId: string, filePath: string, loaded: FileContentWithJsonResponse): DocumentFile {
  const { content, json_content: json, has_json: hasJson } = loaded;
  return { projectId, filePath, content, jsonContent: hasJson && json !== null && json !== "" ? json : null };
}

/**
 * The file a view opens: the edits a closed view of it (of the same `saveKind`) could not
 * write yet, when there are any (the view then saves them), else the file as it is on disk.
 */
export async function openDocumentFile(saveKind: string, projectId: string, filePath: string): Promise<Result<DocumentFile>> {
  const pending = await DocumentSaveController.takeOverClosed<SerializedDocument>(saveKind, projectId, filePath);
  if (pending !== null) {
    const { snapshot, diskText } = pending;
    return { status: "ok", data: { projectId, filePath, jsonContent: snapshot.jsonContent, content: diskText ?? snapshot.markdownContent, unsavedEdits: true } };
  }
  const read = await getFileContentWithJson(projectId, filePath);
  return read.status === "error" ? read : { status: "ok", data: documentFile(projectId, filePath, read.data) };
}

/** What differs between the editors' saves. */
export interface DocumentSaveKind {
  /** Names the editor in the pending-save registry and among the closed views' edits. */
  registryKind: string;
  logTag: string;
  verboseLogging?: boolean;
  /** The document made off the page where it can be (a debounced save). */
  serialize: (editor: Editor) => Promise<SerializedDocument>;
  /** The same at once (flush and close never wait on a worker). */
  serializeSync: (editor: Editor) => SerializedDocument;
}

export interface DocumentSaveOptions {
  /** The file when the editor is made; a rename moves its saving along. Without both nothing is saved. */
  projectId: string | undefined;
  filePath: string | undefined;
  /** The file's text on disk as the view loaded it; each save first checks that no other program changed it. */
  diskText: string | undefined;
  onStatusChange?: (status: SaveStatus) => void;
  onAfterSave?: () => void;
  /** Called with each snapshot once it is on disk, under the path it was written to. */
  onWritten?: (snapshot: SerializedDocument, filePath: string) => void;
  /** Receives the controller's flush while it lives. */
  flushSaveRef?: RefObject<FlushSave | null>;
  /** Receives the controller while it lives. */
  saveControllerRef?: RefObject<DocumentSaveController | null>;
}

/**
 * The save controller of an editor's document, one for the life of the editor: every update
 * of the document is an edit, and the controller saves unsaved changes when the editor goes.
 * Answers the controller while it lives.
 */
export function useDocumentSave(editor: Editor | null, kind: DocumentSaveKind, options: DocumentSaveOptions): RefObject<DocumentSaveController | null> {
  const controller = useRef<DocumentSaveController | null>(null);
  const latest = useRef({ kind, options });
  latest.current = { kind, options };
  const { projectId } = options;
  const hasFile = options.filePath !== undefined;
  useEffect(() => {
    const { filePath, diskText, flushSaveRef, saveControllerRef } = latest.current.options;
    if (editor === null || projectId === undefined || filePath === undefined) return undefined;
    const { registryKind, logTag, verboseLogging = false } = latest.current.kind;
    const save = new DocumentSaveController({
      projectId,
      filePath,
      registryKind,
      logTag,
      verboseLogging,
      serialize: () => latest.current.kind.serialize(editor),
      serializeSync: () => latest.current.kind.serializeSync(editor),
      onStatusChange: (status) => latest.current.options.onStatusChange?.(status),
      onAfterSave: () => latest.current.options.onAfterSave?.(),
      onWritten: (snapshot, writtenPath) => latest.current.options.onWritten?.(snapshot, writtenPath),
      onClosedSaveFailed: closedSaveToast,
      ...(diskText === undefined ? {} : { diskCheck: { loaded: diskText, onOverwrite: outsideChangeToast } }),
    });
    controller.current = save;
    const noteEdit = () => save.noteEdit();
    editor.on("update", noteEdit);
    if (flushSaveRef !== undefined) flushSaveRef.current = save.flush;
    if (saveControllerRef !== undefined) saveControllerRef.current = save;
    return () => {
      editor.off("update", noteEdit);
      save.dispose();
      if (controller.current === save) controller.current = null;
      if (flushSaveRef !== undefined && flushSaveRef.current === save.flush) flushSaveRef.current = null;
      if (saveControllerRef !== undefined && saveControllerRef.current === save) saveControllerRef.current = null;
    };
    // One controller for the life of the editor: a rename moves it to the new path.
  }, [editor, projectId, hasFile]);
  return controller;
}

/** The editor shows its loaded content: edits a closed view left are saved as if typed, a file read from disk is clean. */
export function afterContentSet(save: DocumentSaveController | null, unsavedEdits: boolean): void {
  if (unsavedEdits) save?.noteEdit();
  else save?.markClean();
}
