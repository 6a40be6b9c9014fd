// Wires an open document view to the changes of its file: an agent's, through the tool
// bridge, and another program's, on disk.
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { getFileContent, getFileContentWithJson } from "../../bindings/commands";
import type { FileContentResponse, FileContentWithJsonResponse } from "../../bindings/types";
import { useAgentChanges } from "../../ipc/agent_changes";
import type { FlushSave, SaveController, SerializedDocument } from "../editor/save_controller";
import { ToastService } from "../shell/toast_service";
import { AgentEditFollower, type FollowedDocument } from "./agent_edit_follower";
import { useFileChanges } from "./use_file_changes";

const TAG = "AgentEdits";
const NOTHING_WRITTEN = Promise.resolve();

/** Follows while `active` (the document is shown); the document's parts are read when used. */
export function useAgentEdits<Answer>(projectId: string, filePath: string, fileName: string, active: boolean, document: FollowedDocument<Answer>): void {
  const latest = useRef(document);
  latest.current = document;
  const follower = useMemo(
    () =>
      new AgentEditFollower<Answer>(
        {
          read: () => latest.current.read(),
          textOf: (answer) => latest.current.textOf(answer),
          knownText: () => latest.current.knownText(),
          hasUnsavedEdits: () => latest.current.hasUnsavedEdits(),
          whenWritten: () => latest.current.whenWritten(),
          reload: (answer) => latest.current.reload(answer),
          keepEdits: (answer) => latest.current.keepEdits(answer),
        },
        fileName,
        (message) => ToastService.show(message, 8000),
      ),
    [projectId, fileName],
  );
  useEffect(() => () => follower.stop(), [follower]);
  useAgentChanges({ projectId, domains: ["files"] }, TAG, () => {
    if (active) void follower.changed("agent");
  });
  useFileChanges(projectId, filePath, () => {
    if (active) void follower.changed("outside");
  });
}

/** The save controller of a document's TipTap editor. */
export type EditorSaver = SaveController<SerializedDocument>;

export interface EditorDocument {
  projectId: string;
  filePath: string;
  fileName: string;
  /** What the editor was loaded from (its text), null while loading. */
  loaded: { content: string } | null;
  /** The editor's save controller while it lives. */
  saver: RefObject<EditorSaver | null>;
  /** Takes the agent's version as the view's loaded file. */
  reload: (answer: FileContentWithJsonResponse) => void;
}

/**
 * The same for a document edited in a TipTap editor and saved with its JSON beside it.
 * Answers the revision of the loaded file: the editor sets each new one into its document
 * where the writer is, keeping their focus, caret and scroll.
 */
export function useEditorAgentEdits({ projectId, filePath, fileName, loaded, saver, reload }: EditorDocument): number {
  const [revision, setRevision] = useState(0);
  useAgentEdits<FileContentWithJsonResponse>(projectId, filePath, fileName || filePath, loaded !== null, {
    read: () => getFileContentWithJson(projectId, filePath),
    textOf: (answer) => answer.content,
    knownText: () => saver.current?.diskText ?? loaded?.content ?? "",
    hasUnsavedEdits: () => saver.current?.isDirty ?? false,
    whenWritten: () => saver.current?.whenWritten() ?? NOTHING_WRITTEN,
    reload: (answer) => {
      reload(answer);
      setRevision((count) => count + 1);
    },
    keepEdits: (answer) => {
      // The agent's change is told of here; the save that follows need not report it again.
      saver.current?.acknowledgeDiskText(answer.content);
      writeKeptEdits(saver.current);
    },
  });
  return revision;
}

export interface PlainFileDocument {
  projectId: string;
  filePath: string;
  fileName: string;
  ready: boolean;
  /** The text in the view now. */
  text: RefObject<string>;
  /** The text the view last loaded or wrote. */
  saved: RefObject<string>;
  saver: RefObject<SaveController<string> | null>;
  /** Shows a text as the view's loaded and saved text. */
  show: (text: string) => void;
}

/** The same for the plain-text view, whose unsaved edits are any text it has not written. */
export function usePlainFileAgentEdits({ projectId, filePath, fileName, ready, text, saved, saver, show }: PlainFileDocument): void {
  useAgentEdits<FileContentResponse>(projectId, filePath, fileName || filePath, ready, {
    read: () => getFileContent(projectId, filePath),
    textOf: (answer) => answer.content,
    knownText: () => saved.current,
    hasUnsavedEdits: () => text.current !== saved.current,
    whenWritten: () => saver.current?.whenWritten() ?? NOTHING_WRITTEN,
    reload: (answer) => {
      text.current = saved.current = answer.content;
      show(answer.content);
    },
    keepEdits: () => writeKeptEdits(saver.current),
  });
}

function writeKeptEdits(saver: { flush: FlushSave } | null): void {
  saver?.flush()?.catch((error: unknown) => console.error(`[${TAG}] Writing the kept edits failed:`, error));
}
