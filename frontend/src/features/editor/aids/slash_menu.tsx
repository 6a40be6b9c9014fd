// The menu of block commands that "/" opens at the start of a block or after a space.
import type { Editor } from "@tiptap/core";
import type { EditorView } from "@tiptap/pm/view";
import { useCallback, useEffect, useRef, useState } from "react";
import { useClickOutside } from "../use_editor_tick";
import { filterSlashCommands, slashMenuMayOpen, slashQuery, type SlashCommand } from "./slash_commands";

interface Open {
  from: number;
  query: string;
  left: number;
  top: number;
}

export interface SlashMenuControl {
  onKeyDown: (view: EditorView, event: KeyboardEvent) => boolean;
  onUpdate: (editor: Editor) => void;
  isOpen: () => boolean;
  close: () => void;
}

function caretBelow(view: EditorView, pos: number): { left: number; top: number } {
  const box = view.coordsAtPos(pos);
  return { left: box.left, top: box.bottom + 4 };
}

export function useSlashMenu(editor: Editor | null, commands: SlashCommand[], projectId: string | undefined, mayOpen: (editor: Editor) => boolean = () => true) {
  const [open, setOpen] = useState<Open | null>(null);
  const [highlight, setHighlight] = useState(0);
  const openRef = useRef<Open | null>(null);
  openRef.current = open;
  const matches = open === null ? [] : filterSlashCommands(commands, open.query);
  const matchesRef = useRef(matches);
  matchesRef.current = matches;
  const highlightRef = useRef(highlight);
  highlightRef.current = highlight;
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => setHighlight(0), [matches.length]);
  useEffect(() => {
    listRef.current?.querySelector(`[data-index="${highlight}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  const close = useCallback(() => setOpen(null), []);
  useClickOutside(listRef, open !== null, close);

  const run = useCallback(
    (command: SlashCommand) => {
      const current = openRef.current;
      if (editor === null || current === null) return;
      editor.chain().focus().deleteRange({ from: current.from, to: editor.state.selection.from }).run();
      setOpen(null);
      void command.command(editor, projectId);
    },
    [editor, projectId],
  );

  const control: SlashMenuControl = {
    isOpen: () => openRef.current !== null,
    close,
    onUpdate: (current) => {
      const state = openRef.current;
      if (state === null) return;
      const query = slashQuery(current.state, state.from);
      if (query === null) setOpen(null);
      else if (query !== state.query) setOpen({ ...state, query });
    },
    onKeyDown: (view, event) => {
      const state = openRef.current;
      if (state === null) {
        if (event.key === "/" && editor !== null && mayOpen(editor) && slashMenuMayOpen(view.state)) {
          const from = view.state.selection.from;
          setOpen({ from, query: "", ...caretBelow(view, from) });
        }
        return false;
      }
      const list = matchesRef.current;
      if (list.length === 0) {
        if (event.key !== "Escape") return false;
        setOpen(null);
        return true;
      }
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        const step = event.key === "ArrowDown" ? 1 : -1;
        setHighlight((index) => (index + step + list.length) % list.length);
        return true;
      }
      if (event.key === "Enter") {
        const command = list[highlightRef.current] ?? list[0];
        if (command !== undefined) run(command);
        return true;
      }
      if (event.key === "Escape") {
        setOpen(null);
        return true;
      }
      if (event.key === "Backspace" && state.query === "" && view.state.selection.from <= state.from + 1) setOpen(null);
      return false;
    },
  };

  const element =
    open === null ? null : (
      <div ref={listRef} className="editor-popup editor-slash-menu" role="listbox" aria-label="Basic blocks" style={{ left: open.left, top: open.top }}>
        <div className="editor-popup__heading">Basic blocks</div>
        {matches.length === 0 ? (
          <div className="editor-popup__empty">No commands found</div>
        ) : (
          matches.map((command, index) => (
            <button
              key={command.id}
              type="button"
              role="option"
              data-index={index}
              data-command={command.id}
              aria-selected={index === highlight}
              className={`editor-popup__item${index === highlight ? " is-active" : ""}`}
              onMouseEnter={() => setHighlight(index)}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => run(command)}
            >
              <span className="editor-popup__label">{command.label}</span>
              <span className="editor-popup__description">{command.description}</span>
            </button>
          ))
        )}
      </div>
    );

  return { control, element };
}
