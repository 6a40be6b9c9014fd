// The toolbar over a selected image: its alignment and its removal.
import type { Editor } from "@tiptap/core";
import { asImageAlign, type ImageAlign } from "../document_image";
import { useEditorTick } from "../use_editor_tick";

const ALIGN_BUTTONS: Array<{ align: ImageAlign; title: string; glyph: string }> = [
  { align: "left", title: "Align left", glyph: "⇤" },
  { align: "center", title: "Align center", glyph: "↔" },
  { align: "right", title: "Align right", glyph: "⇥" },
  { align: "full", title: "Full width", glyph: "⬌" },
];

export function ImageToolbar({ editor, x, y }: { editor: Editor; x: number; y: number }) {
  useEditorTick(editor);
  const current = asImageAlign(editor.getAttributes("image").align);
  return (
    <div className="editor-toolbar editor-image-toolbar" role="toolbar" aria-label="Image" style={{ left: x, top: y }} onMouseDown={(event) => event.preventDefault()}>
      <div className="editor-toolbar__row">
        {ALIGN_BUTTONS.map((button) => (
          <button key={button.align} type="button" title={button.title} aria-pressed={current === button.align} className={`editor-toolbar__button${current === button.align ? " is-active" : ""}`} onClick={() => editor.chain().focus().updateAttributes("image", { align: button.align }).run()}>
            {button.glyph}
          </button>
        ))}
        <span className="editor-toolbar__separator" />
        <button type="button" title="Delete image" className="editor-toolbar__button" onClick={() => editor.chain().focus().deleteSelection().run()}>
          Delete
        </button>
      </div>
    </div>
  );
}
