// The screenplay editing surface: the document in screenplay blocks, saved as its editor
// form and as the script's Fountain text after the user stops typing. The block menu of
// "/" and the word suggestions are the prose editor's, with the screenplay's commands.
import type { JSONContent } from "@tiptap/core";
import type { EditorView } from "@tiptap/pm/view";
import { EditorContent, useEditor } from "@tiptap/react";
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { Spinner } from "../../ui/spinner";
import { textCounts, type TextCounts } from "../document_views/text_counts";
import { useSlashMenu } from "../editor/aids/slash_menu";
import { useWordAutocomplete } from "../editor/aids/word_autocomplete_popup";
import { closedSaveToast, DocumentSaveController, type FlushSave, type SaveStatus } from "../editor/save_controller";
import { docToFountain } from "./doc_to_fountain";
import { fountainWorker } from "./fountain_worker_client";
import { openingDocument } from "./script_document";
import { screenplayExtensions } from "./screenplay_extensions";
import { SCREENPLAY_SLASH_COMMANDS, slashMenuAllowed } from "./slash_commands";
import "../editor/editor.css";

const COUNT_DELAY_MS = 500;

export interface ScriptTiptapEditorProps {
  projectId: string;
  /** The file when the view opens it; its saving follows a rename by itself. */
  filePath: string;
  /** The editor form from the sidecar, when there is one. */
  jsonContent: string | null;
  /** The script's Fountain text. */
  content: string;
  onSaveStatusChange: (status: SaveStatus) => void;
  onCounts: (counts: TextCounts) => void;
  /** Receives the save controller's flush while the editor lives. */
  flushSaveRef?: RefObject<FlushSave | null>;
  /** Receives the save controller while the editor lives. */
  saveControllerRef?: RefObject<DocumentSaveController | null>;
}

export function ScriptTiptapEditor({ projectId, filePath, jsonContent, content, onSaveStatusChange, onCounts, flushSaveRef, saveControllerRef }: ScriptTiptapEditorProps) {
  const [loaded, setLoaded] = useState(false);
  const controller = useRef<DocumentSaveController | null>(null);
  const countTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ onSaveStatusChange, onCounts });
  latest.current = { onSaveStatusChange, onCounts };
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
      controller.current?.noteEdit();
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

  useEffect(() => {
    const json = (): JSONContent => editor.getJSON();
    const saver = new DocumentSaveController({
      projectId,
      filePath,
      registryKind: "script-tiptap",
      logTag: "[ScriptTiptapEditor]",
      serialize: async () => {
        const doc = json();
        return { jsonContent: JSON.stringify(doc), markdownContent: await fountainWorker.convert(doc) };
      },
      serializeSync: () => {
        const doc = json();
        return { jsonContent: JSON.stringify(doc), markdownContent: docToFountain(doc) };
      },
      onStatusChange: (status) => latest.current.onSaveStatusChange(status),
      onClosedSaveFailed: closedSaveToast,
    });
    controller.current = saver;
    if (flushSaveRef !== undefined) flushSaveRef.current = saver.flush;
    if (saveControllerRef !== undefined) saveControllerRef.current = saver;
    return () => {
      if (flushSaveRef !== undefined) flushSaveRef.current = null;
      if (saveControllerRef !== undefined) saveControllerRef.current = null;
      if (countTimer.current !== null) clearTimeout(countTimer.current);
      controller.current = null;
      saver.dispose();
    };
    // One saver for the life of the editor: a rename moves it to the new path.
  }, [editor, projectId, flushSaveRef, saveControllerRef]);

  // The document is set once, on the next frame so the overlay paints first; it is
  // neither an edit to save nor a step to undo.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      if (editor.isDestroyed) return;
      const doc = openingDocument(editor.schema, jsonContent, content);
      const tr = editor.state.tr.replaceWith(0, editor.state.doc.content.size, doc.content);
      editor.view.dispatch(tr.setMeta("addToHistory", false).setMeta("preventUpdate", true));
      controller.current?.markClean();
      latest.current.onCounts(textCounts(editor.getText()));
      setLoaded(true);
    });
    return () => cancelAnimationFrame(frame);
    // Later inputs never reload the document: another file remounts the editor.
  }, [editor]);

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
