// "Change block type": paragraph and headings lift the block out of a list first; the
// list options toggle the list kind.
import type { Editor } from "@tiptap/core";
import { useCallback, useRef, useState } from "react";
import { useClickOutside } from "../use_editor_tick";

interface BlockOption {
  id: string;
  label: string;
  glyph: string;
  onClick: (editor: Editor) => void;
  isActive: (editor: Editor) => boolean;
}

type Entry = { type: "category"; label: string } | { type: "option"; option: BlockOption };

function inAnyList(editor: Editor): boolean {
  return editor.isActive("bulletList") || editor.isActive("orderedList") || editor.isActive("taskList");
}

function liftOutOfList(editor: Editor): ReturnType<Editor["chain"]> {
  const chain = editor.chain().focus();
  if (editor.isActive("taskList")) return chain.liftListItem("taskItem");
  if (editor.isActive("bulletList") || editor.isActive("orderedList")) return chain.liftListItem("listItem");
  return chain;
}

const heading = (level: 1 | 2 | 3): BlockOption => ({
  id: `heading${level}`,
  label: `Heading ${level}`,
  glyph: `H${level}`,
  onClick: (editor) => void liftOutOfList(editor).setHeading({ level }).run(),
  isActive: (editor) => editor.isActive("heading", { level }),
});

export const BLOCK_TYPE_ENTRIES: Entry[] = [
  { type: "category", label: "Hierarchy" },
  {
    type: "option",
    option: {
      id: "paragraph",
      label: "Paragraph",
      glyph: "¶",
      onClick: (editor) => void liftOutOfList(editor).setParagraph().run(),
      isActive: (editor) => editor.isActive("paragraph") && !inAnyList(editor),
    },
  },
  { type: "option", option: heading(1) },
  { type: "option", option: heading(2) },
  { type: "option", option: heading(3) },
  { type: "category", label: "Lists" },
  { type: "option", option: { id: "bullet-list", label: "Bullet list", glyph: "•", onClick: (e) => void e.chain().focus().toggleBulletList().run(), isActive: (e) => e.isActive("bulletList") } },
  { type: "option", option: { id: "numbered-list", label: "Numbered list", glyph: "1.", onClick: (e) => void e.chain().focus().toggleOrderedList().run(), isActive: (e) => e.isActive("orderedList") } },
  { type: "option", option: { id: "task-list", label: "Task list", glyph: "☑", onClick: (e) => void e.chain().focus().toggleTaskList().run(), isActive: (e) => e.isActive("taskList") } },
];

const OPTIONS = BLOCK_TYPE_ENTRIES.flatMap((entry) => (entry.type === "option" ? [entry.option] : []));

export function activeBlockOption(editor: Editor): BlockOption | undefined {
  return OPTIONS.find((option) => option.isActive(editor));
}

export function BlockTypeMenu({ editor }: { editor: Editor }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useClickOutside(box, open, close);
  const active = activeBlockOption(editor);
  const paragraph = OPTIONS[0];
  const highlighted = open || (active !== undefined && active.id !== "paragraph");
  return (
    <div ref={box} className="editor-block-menu">
      <button type="button" title="Change block type" aria-haspopup="menu" aria-expanded={open} className={`editor-toolbar__button${highlighted ? " is-active" : ""}`} onClick={() => setOpen((o) => !o)}>
        {(active ?? paragraph)?.glyph}
      </button>
      {open && (
        <div className="editor-popup editor-block-menu__list" role="menu">
          {BLOCK_TYPE_ENTRIES.map((entry) =>
            entry.type === "category" ? (
              <div key={entry.label} className="editor-popup__heading">
                {entry.label}
              </div>
            ) : (
              <button
                key={entry.option.id}
                type="button"
                role="menuitem"
                className={`editor-popup__item${entry.option.isActive(editor) ? " is-active" : ""}`}
                onClick={() => {
                  entry.option.onClick(editor);
                  setOpen(false);
                }}
              >
                <span className="editor-block-menu__glyph">{entry.option.glyph}</span>
                {entry.option.label}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}
