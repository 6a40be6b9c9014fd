// Views that float over the editor re-render on each of its transactions.
import type { Editor } from "@tiptap/core";
import { useEffect, useReducer, type RefObject } from "react";

export function useEditorTick(editor: Editor | null): number {
  const [tick, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (editor === null) return undefined;
    editor.on("transaction", bump);
    return () => {
      editor.off("transaction", bump);
    };
  }, [editor]);
  return tick;
}

/** Calls `onOutside` for a pointer pressed outside the element while `active`. */
export function useClickOutside(ref: RefObject<HTMLElement | null>, active: boolean, onOutside: () => void): void {
  useEffect(() => {
    if (!active) return undefined;
    const listener = (event: PointerEvent) => {
      if (ref.current !== null && event.target instanceof Node && !ref.current.contains(event.target)) onOutside();
    };
    document.addEventListener("pointerdown", listener, true);
    return () => document.removeEventListener("pointerdown", listener, true);
  }, [ref, active, onOutside]);
}
