// The editing surface of prose documents. It loads a document from its JSON sidecar
// (or its markdown), keeps paragraph ids, cleans pastes, and saves through the save
// controller; the toolbars and popups float over it.
import type { Editor } from "@tiptap/core";
import { NodeSelection } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { EditorContent, ReactNodeViewRenderer, useEditor } from "@tiptap/react";
import { useEffect, useMemo, useRef, useState, type MutableRefObject } from "react";
import { flushSync } from "react-dom";
import { Spinner } from "../../ui/spinner";
import { FormattingToolbar } from "./aids/formatting_toolbar";
import { useHandlePopup } from "./aids/handle_popup";
import type { HandleItem } from "./aids/handle_query";
import { ImageToolbar } from "./aids/image_toolbar";
import { insertImage } from "./aids/insert_image";
import { LinkShortcut } from "./aids/link_edit";
import { ResizableImageView } from "./aids/resizable_image_view";
import { documentSlashCommands } from "./aids/slash_commands";
import { useSlashMenu } from "./aids/slash_menu";
import { formattingToolbarPosition } from "./aids/toolbar_placement";
import { useWordAutocomplete } from "./aids/word_autocomplete_popup";
import { documentExtensions, DEFAULT_PLACEHOLDER } from "./document_schema";
import { useHiddenAsItCloses } from "./closing_page";
import { hasContent } from "./initial_content";
import { documentToLoad, resolvedContent, setLoadedContent } from "./load_document";
import type { JsonNode } from "./markdown/editor_json";
import { jsonToMarkdown } from "./markdown/json_to_markdown";
import { markdownWorker } from "./markdown/markdown_worker_protocol";
import { PasteHandling } from "./paste_handling";
import { scanReferences } from "./reference_scan";
import { reloadInPlace } from "./reload_in_place";
import { afterContentSet, useDocumentSave, type DocumentSaveKind } from "./document_save";
import type { DocumentSaveController, FlushSave, SaveStatus } from "./save_controller";
import { placeCaretAtMarkdownOffset, type CaretRequest } from "./source_offsets";
import "./editor.css";

export interface RichTextEditorProps {
  /** Markdown or HTML, used when there is no JSON. */
  content?: string;
  /** The document's JSON as text. */
  jsonContent?: string;
  placeholder?: string;
  editable?: boolean;
  /** Handle items for the @handle popup; none turns it off. */
  suggestions?: HandleItem[];
  onNavigate?: (item: HandleItem) => void;
  /** Pixels kept free at the bottom for an on-screen keyboard. */
  keyboardHeight?: number;
  /** Both identify the document; without both nothing is saved. */
  projectId?: string;
  filePath?: string;
  onSaveStatusChange?: (status: SaveStatus) => void;
  onAfterSave?: () => void;
  onEditorReady?: (editor: Editor) => void;
  /** Receives the save controller's flush while one exists. */
  flushSaveRef?: MutableRefObject<FlushSave | null>;
  /** Receives the save controller while it lives. */
  saveControllerRef?: MutableRefObject<DocumentSaveController | null>;
  /** Where to put the caret once the content is shown, as an offset into the document's markdown. */
  caret?: CaretRequest | null;
  /** The file's text on disk; each save first checks that another program has not changed it. */
  diskText?: string;
  /** The content holds edits that are not on disk yet (a closed view's), to be saved as if typed. */
  unsavedEdits?: boolean;
  /** The version of the file in `content` and `jsonContent`; a later one is set where the writer is. */
  revision?: number;
}

/** The pending-save registry's kind for these editors' saves. */
export const RICH_TEXT_SAVES = "tiptap";

const RICH_TEXT_SAVE_KIND: DocumentSaveKind = {
  registryKind: RICH_TEXT_SAVES,
  logTag: "[TiptapEditor]",
  verboseLogging: true,
  serialize: async (editor) => {
    const json = editor.state.doc.toJSON() as JsonNode;
    return { jsonContent: JSON.stringify(json), markdownContent: await markdownWorker.convert(json) };
  },
  serializeSync: (editor) => {
    const json = editor.state.doc.toJSON() as JsonNode;
    return { jsonContent: JSON.stringify(json), markdownContent: jsonToMarkdown(json) };
  },
};
const NO_HANDLES: HandleItem[] = [];

type Overlay = "Loading content..." | "Processing large paste..." | null;

interface Floating {
  kind: "text" | "image";
  x: number;
  y: number;
}

function nextFrame(run: () => void): void {
  requestAnimationFrame(() => run());
}

function floatingFor(editor: Editor, container: HTMLElement): Floating | null {
  const { selection } = editor.state;
  // A bare caret shows nothing; returning before any measuring keeps typing from forcing a layout.
  if (!editor.isEditable || selection.empty) return null;
  const box = container.getBoundingClientRect();
  if (selection instanceof NodeSelection && selection.node.type.name === "image") {
    const dom = editor.view.nodeDOM(selection.from);
    if (!(dom instanceof HTMLElement)) return null;
    const image = (dom.querySelector("img") ?? dom).getBoundingClientRect();
    return { kind: "image", x: image.left - box.left, y: image.top - box.top + container.scrollTop - 50 };
  }
  const start = editor.view.coordsAtPos(selection.from);
  const end = editor.view.coordsAtPos(selection.to);
  const place = formattingToolbarPosition({ startLeft: start.left, endLeft: end.left, startTop: start.top }, { left: box.left, top: box.top, width: box.width, scrollTop: container.scrollTop });
  return { kind: "text", ...place };
}

export function RichTextEditor({
  content,
  jsonContent,
  placeholder = DEFAULT_PLACEHOLDER,
  editable = true,
  suggestions = NO_HANDLES,
  onNavigate,
  keyboardHeight = 0,
  projectId,
  filePath,
  onSaveStatusChange,
  onAfterSave,
  onEditorReady,
  flushSaveRef,
  saveControllerRef,
  caret = null,
  diskText,
  unsavedEdits = false,
  revision = 0,
}: RichTextEditorProps) {
  const [overlay, setOverlay] = useState<Overlay>(hasContent(jsonContent, content) ? "Loading content..." : null);
  const [floating, setFloating] = useState<Floating | null>(null);
  const container = useRef<HTMLDivElement>(null);
  const pointerDown = useRef(false);
  // The revision whose content was last asked for.
  const requested = useRef<number | null>(null);
  const [contentShown, setContentShown] = useState(false);
  const keys = useRef<(view: EditorView, event: KeyboardEvent) => boolean>(() => false);
  const autocomplete = useWordAutocomplete();

  const extensions = useMemo(
    () =>
      documentExtensions({
        placeholder,
        imageNodeView: ReactNodeViewRenderer(ResizableImageView),
        extra: [
          autocomplete.extension,
          LinkShortcut,
          PasteHandling.configure({
            // The overlay must paint before the conversion starts on the next frame.
            setOverlay: (text) => (text === null ? setOverlay(null) : flushSync(() => setOverlay(text))),
            nextFrame,
          }),
        ],
      }),
    // The editor is built once per mount; the owning view remounts it for another file.
    [],
  );

  const editor = useEditor({
    extensions,
    content: "",
    editable,
    immediatelyRender: false,
    editorProps: {
      attributes: { autocomplete: "off", autocorrect: "off", autocapitalize: "off", class: "editor-content" },
      scrollMargin: { top: 80, bottom: 300, left: 0, right: 0 },
      scrollThreshold: { top: 80, bottom: 300, left: 0, right: 0 },
      handleKeyDown: (view, event) => keys.current(view, event),
    },
  });
  autocomplete.editorRef.current = editor;

  const slash = useSlashMenu(editor, useMemo(() => documentSlashCommands(insertImage), []), projectId);
  const handles = useHandlePopup(editor, suggestions, onNavigate);
  const popups = useRef({ slash: slash.control, handles: handles.control });
  popups.current = { slash: slash.control, handles: handles.control };
  keys.current = (view, event) => {
    if (slash.control.onKeyDown(view, event)) return true;
    return handles.control.onKeyDown(view, event);
  };

  useEffect(() => {
    if (editor !== null && editor.isEditable !== editable) editor.setEditable(editable);
  }, [editor, editable]);

  useEffect(() => {
    if (editor !== null) onEditorReady?.(editor);
    // Told once, when the editor exists.
  }, [editor]);

  // Popups and toolbars follow the document and the selection.
  useEffect(() => {
    if (editor === null) return undefined;
    const follow = () => {
      popups.current.slash.onUpdate(editor);
      popups.current.handles.onUpdate(editor);
      const box = container.current;
      const next = box === null ? null : floatingFor(editor, box);
      // A drag selection shows its toolbar once the pointer is released.
      if (next?.kind === "text" && pointerDown.current) return;
      // Typing with a bare caret changes nothing here, so it renders nothing.
      setFloating((current) => (current?.kind === next?.kind && current?.x === next?.x && current?.y === next?.y ? current : next));
    };
    editor.on("transaction", follow);
    const release = () => {
      if (!pointerDown.current) return;
      pointerDown.current = false;
      follow();
    };
    document.addEventListener("pointerup", release);
    return () => {
      editor.off("transaction", follow);
      document.removeEventListener("pointerup", release);
    };
  }, [editor]);

  useHiddenAsItCloses(editor);

  const controller = useDocumentSave(editor, RICH_TEXT_SAVE_KIND, {
    projectId,
    filePath,
    diskText,
    ...(onSaveStatusChange === undefined ? {} : { onStatusChange: onSaveStatusChange }),
    ...(onAfterSave === undefined ? {} : { onAfterSave }),
    onWritten: ({ markdownContent }, writtenPath) => {
      if (projectId !== undefined) scanReferences(projectId, writtenPath, markdownContent);
    },
    ...(flushSaveRef === undefined ? {} : { flushSaveRef }),
    ...(saveControllerRef === undefined ? {} : { saveControllerRef }),
  });

  // Loading: the first content present is applied, and each later revision of the file is set
  // where the writer is. Only the newest revision asked for is set.
  const openedRevision = useRef(revision);
  const latestRevision = useRef(revision);
  latestRevision.current = revision;
  useEffect(() => {
    const reload = revision !== openedRevision.current;
    if (editor === null || requested.current === revision || (!reload && !hasContent(jsonContent, content))) return;
    requested.current = revision;
    if (!reload) setOverlay("Loading content...");
    void resolvedContent(documentToLoad(jsonContent, content, filePath), projectId).then((document) =>
      nextFrame(() => {
        if (editor.isDestroyed || latestRevision.current !== revision) return;
        if (reload) reloadInPlace(editor, controller.current, diskText ?? "", () => setLoadedContent(editor, document));
        else {
          setLoadedContent(editor, document);
          afterContentSet(controller.current, unsavedEdits);
        }
        setOverlay(null);
        setContentShown(true);
      }),
    );
  }, [editor, jsonContent, content, projectId, filePath, unsavedEdits, revision]);

  // Each new request is served once, after the loaded content is in place.
  const caretId = caret?.id;
  const caretOffset = caret?.byteOffset;
  useEffect(() => {
    if (editor === null || editor.isDestroyed || !contentShown || caretOffset === undefined) return;
    placeCaretAtMarkdownOffset(editor, caretOffset);
  }, [editor, contentShown, caretId, caretOffset]);

  if (editor === null) return <div className="editor-shell editor-shell--empty" />;

  return (
    <div
      ref={container}
      className="editor-shell"
      style={keyboardHeight > 0 ? { paddingBottom: keyboardHeight } : undefined}
      onPointerDown={(event) => {
        // A press on a floating toolbar is a press on its controls, not a new selection:
        // the toolbar must stay for the click to land.
        if (event.target instanceof Element && event.target.closest(".editor-toolbar") !== null) return;
        pointerDown.current = true;
        setFloating((current) => (current?.kind === "text" ? null : current));
      }}
    >
      <EditorContent editor={editor} className="editor-page" />
      {floating?.kind === "text" && <FormattingToolbar editor={editor} projectId={projectId} x={floating.x} y={floating.y} />}
      {floating?.kind === "image" && <ImageToolbar editor={editor} x={floating.x} y={floating.y} />}
      {slash.element}
      {handles.element}
      {autocomplete.element}
      {overlay !== null && (
        <div className="editor-overlay" role="status">
          <Spinner /> {overlay}
        </div>
      )}
    </div>
  );
}
