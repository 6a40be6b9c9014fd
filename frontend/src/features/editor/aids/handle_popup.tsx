// The @handle popup: the project's handles for the text typed after "@"; choosing the
// handle typed in full goes to its file, otherwise the handle is inserted.
import type { Editor } from "@tiptap/core";
import type { EditorView } from "@tiptap/pm/view";
import { useCallback, useEffect, useRef, useState } from "react";
import { useClickOutside } from "../use_editor_tick";
import { handleChoice, handleQuery, matchHandles, type HandleItem } from "./handle_query";

interface Open {
  at: number;
  query: string;
  left: number;
  top: number;
}

export interface HandlePopupControl {
  onKeyDown: (view: EditorView, event: KeyboardEvent) => boolean;
  onUpdate: (editor: Editor) => void;
  isOpen: () => boolean;
  close: () => void;
}

function queryAtCaret(editor: Editor): Open | null {
  const { selection } = editor.state;
  if (!selection.empty) return null;
  const { $from } = selection;
  const before = $from.parent.textBetween(0, $from.parentOffset, undefined, "\uFFFC");
  const found = handleQuery(before);
  if (found === null) return null;
  const box = editor.view.coordsAtPos($from.pos);
  return { at: $from.start() + found.offset, query: found.query, left: box.left, top: box.bottom + 4 };
}

export function useHandlePopup(editor: Editor | null, items: HandleItem[], onNavigate: ((item: HandleItem) => void) | undefined) {
  const [open, setOpen] = useState<Open | null>(null);
  const [highlight, setHighlight] = useState(0);
  const openRef = useRef<Open | null>(null);
  openRef.current = open;
  const matches = open === null ? [] : matchHandles(items, open.query);
  const matchesRef = useRef(matches);
  matchesRef.current = matches;
  const highlightRef = useRef(highlight);
  highlightRef.current = highlight;
  const listRef = useRef<HTMLDivElement>(null);
  const armed = useRef(false);

  useEffect(() => setHighlight(0), [matches.length]);
  const close = useCallback(() => {
    armed.current = false;
    setOpen(null);
  }, []);
  useClickOutside(listRef, open !== null, close);

  const choose = useCallback(
    (item: HandleItem) => {
      const current = openRef.current;
      if (editor === null || current === null) return;
      const choice = handleChoice(item, current.query, onNavigate !== undefined);
      close();
      if (choice.kind === "navigate") onNavigate?.(item);
      else editor.chain().focus().insertContentAt({ from: current.at, to: editor.state.selection.from }, choice.text).run();
    },
    [editor, onNavigate, close],
  );

  const control: HandlePopupControl = {
    isOpen: () => openRef.current !== null,
    close,
    onUpdate: (current) => {
      if (!armed.current) return;
      const next = queryAtCaret(current);
      if (next === null) close();
      else setOpen(next);
    },
    onKeyDown: (view, event) => {
      const state = openRef.current;
      if (!armed.current) {
        if (event.key === "@" && items.length > 0) armed.current = true;
        return false;
      }
      if (state === null) return false;
      const list = matchesRef.current;
      if (list.length === 0) return false;
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        const step = event.key === "ArrowDown" ? 1 : -1;
        setHighlight((index) => (index + step + list.length) % list.length);
        return true;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        const item = list[highlightRef.current] ?? list[0];
        if (item !== undefined) choose(item);
        return true;
      }
      if (event.key === "Escape") {
        close();
        return true;
      }
      if (event.key === "Backspace" && view.state.selection.from <= state.at + 1) close();
      return false;
    },
  };

  const element =
    open === null || matches.length === 0 ? null : (
      <div ref={listRef} className="editor-popup editor-handle-popup" role="listbox" aria-label="Handles" style={{ left: open.left, top: open.top }}>
        {matches.map((item, index) => (
          <button
            key={item.value}
            type="button"
            role="option"
            aria-selected={index === highlight}
            className={`editor-popup__item${index === highlight ? " is-active" : ""}`}
            onMouseEnter={() => setHighlight(index)}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => choose(item)}
          >
            <span className="editor-popup__label">@{item.label || item.value}</span>
            {item.description !== "" && <span className="editor-popup__description">{item.description}</span>}
          </button>
        ))}
      </div>
    );

  return { control, element };
}
