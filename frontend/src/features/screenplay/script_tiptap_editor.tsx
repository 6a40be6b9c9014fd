// The screenplay editing surface: the document in screenplay blocks, saved as its editor
// form and as the script's Fountain text after the user stops typing. The block menu of
// "/" and the word suggestions are the prose editor's, with the screenplay's commands.
import type { Editor, JSONContent } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { EditorView } from "@tiptap/pm/view";
import { EditorContent, useEditor } from "@tiptap/react";
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { Spinner } from "../../ui/spinner";
import { textCounts, type TextCounts } from "../document_views/text_counts";
import { useSlashMenu } from "../editor/aids/slash_menu";
import { useWordAutocomplete } from "../editor/aids/word_autocomplete_popup";
import { useHiddenAsItCloses } from "../editor/closing_page";
import { afterContentSet, useDocumentSave, type DocumentSaveKind } from "../editor/document_save";
import { reloadInPlace } from "../editor/reload_in_place";
import type { DocumentSaveController, FlushSave, SaveStatus } from "../editor/save_controller";
import { docToFountain } from "./doc_to_fountain";
import { fountainWorker } from "./fountain_worker_client";
import { openingDocument } from "./script_document";
import { screenplayExtensions } from "./screenplay_extensions";
import { SCREENPLAY_SLASH_COMMANDS, slashMenuAllowed } from "./slash_commands";
import "../editor/editor.css";

const COUNT_DELAY_MS = 500;

/** The pending-save registry's kind for the screenplay editor's saves. */
export const SCRIPT_SAVES = "script-tiptap";

const SCRIPT_SAVE_KIND: DocumentSaveKind = {
  registryKind: SCRIPT_SAVES,
  logTag: "[ScriptTiptapEditor]",
  serialize: async (editor) => {
    const doc: JSONContent = editor.getJSON();
    return { jsonContent: JSON.stringify(doc), markdownContent: await fountainWorker.convert(doc) };
  },
  serializeSync: (editor) => {
    const doc: JSONContent = editor.getJSON();
    return { jsonContent: JSON.stringify(doc), markdownContent: docToFountain(doc) };
  },
};

// The whole script at once: no step to undo, and no edit to save.
function setDocument(editor: Editor, doc: PmNode): void {
  const tr = editor.state.tr.replaceWith(0, editor.state.doc.content.size, doc.content);
  editor.view.dispatch(tr.setMeta("addToHistory", false).setMeta("preventUpdate", true));
}

export interface ScriptTiptapEditorProps {
  projectId: string;
  /** The file when the view opens it; its saving follows a rename by itself. */
  filePath: string;
  /** The editor form from the sidecar, when there is one. */
  jsonContent: string | null;
  /** The script's Fountain text on disk. */
  content: string;
  /** The JSON holds edits a closed view left unsaved, to be saved as if typed. */
  unsavedEdits?: boolean;
  onSaveStatusChange: (status: SaveStatus) => void;
  onCounts: (counts: TextCounts) => void;
  /** Receives the save controller's flush while the editor lives. */
  flushSaveRef?: RefObject<FlushSave | null>;
  /** Receives the save controller while the editor lives. */
  saveControllerRef?: RefObject<DocumentSaveController | null>;
  /** The version of the file in `content` and `jsonContent`; a later one is set where the writer is. */
  revision?: number;
}

export function ScriptTiptapEditor({ projectId, filePath, jsonContent, content, unsavedEdits = false, onSaveStatusChange, onCounts, flushSaveRef, saveControllerRef, revision = 0 }: ScriptTiptapEditorProps) {
  const [loaded, setLoaded] = useState(false);
  const countTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ onCounts });
  latest.current = { onCounts };
  const keys = useRef<(view: EditorView, event: KeyboardEvent) => boolean>(() => false);
  const autocomplete = useWordAutocomplete();
  // Built once per mount; another file remounts the editor.
  const extensions = useMemo(() => [...screenplayExtensions(), autocomplete.extension], []);

  const editor = useEditor({
    extensions,
    editorProps: {
      attributes: { class: "screenplay-page", spellcheck: "true", autocomplete: "off", autocorrect: "off", autocapitalize: "off" },
      handleKeyDown: (view, event) => keys.current(view, event),
      // A link is text here: the webview never follows it.
      handleDOMEvents: {
        click: (_view, event) => {
          if ((event.target as Element | null)?.closest?.("a") == null) return false;
          event.preventDefault();
          return true;
        },
      },
    },
    onUpdate: ({ editor: current }) => {
      if (countTimer.current !== null) clearTimeout(countTimer.current);
      countTimer.current = setTimeout(() => latest.current.onCounts(textCounts(current.getText())), COUNT_DELAY_MS);
    },
  });
  autocomplete.editorRef.current = editor;

  const slash = useSlashMenu(editor, SCREENPLAY_SLASH_COMMANDS, projectId, slashMenuAllowed);
  const slashControl = useRef(slash.control);
  slashControl.current = slash.control;
  keys.current = (view, event) => slash.control.onKeyDown(view, event);

  // The menu follows what is typed after its "/".
  useEffect(() => {
    const follow = () => slashControl.current.onUpdate(editor);
    editor.on("transaction", follow);
    return () => {
      editor.off("transaction", follow);
    };
  }, [editor]);

  useHiddenAsItCloses(editor);

  const controller = useDocumentSave(editor, SCRIPT_SAVE_KIND, {
    projectId,
    filePath,
    diskText: content,
    onStatusChange: onSaveStatusChange,
    ...(flushSaveRef === undefined ? {} : { flushSaveRef }),
    ...(saveControllerRef === undefined ? {} : { saveControllerRef }),
  });
  useEffect(
    () => () => {
      if (countTimer.current !== null) clearTimeout(countTimer.current);
    },
    [],
  );

  // The document is set on the next frame so the overlay paints first; it is no step to undo,
  // and no edit to save unless it holds the edits a closed view left unsaved. Each later
  // revision of the file is set where the writer is; only the newest asked for is set.
  const openedRevision = useRef(revision);
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      if (editor.isDestroyed) return;
      if (revision === openedRevision.current) {
        setDocument(editor, openingDocument(editor.schema, jsonContent, content, unsavedEdits));
        afterContentSet(controller.current, unsavedEdits);
      } else reloadInPlace(editor, controller.current, content, () => setDocument(editor, openingDocument(editor.schema, jsonContent, content)));
      latest.current.onCounts(textCounts(editor.getText()));
      setLoaded(true);
    });
    return () => cancelAnimationFrame(frame);
    // The inputs change with a new revision: another file remounts the editor.
  }, [editor, revision]);

  return (
    <div className="script-editor__page-column">
      {!loaded && (
        <div className="script-editor__overlay">
          <Spinner /> Loading content...
        </div>
      )}
      <EditorContent editor={editor} />
      {slash.element}
      {autocomplete.element}
    </div>
  );
}
