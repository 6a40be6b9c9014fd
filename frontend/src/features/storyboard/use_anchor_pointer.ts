// The anchor picker's keyboard and pointer: Escape closes, Ctrl/⌘+Enter confirms, a press
// selects a row, Shift+press extends to it, and a drag selects the span it crosses.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import type { AnchorPickerService, AnchorPickerState } from "./anchor_picker_service";

export interface AnchorPointer {
  onPointerDown: (event: ReactPointerEvent, id: string) => void;
  onPointerEnter: (id: string) => void;
}

export function useAnchorPointer(picker: AnchorPickerService, state: AnchorPickerState): AnchorPointer {
  const drag = useRef<{ origin: string; moved: boolean } | null>(null);

  useEffect(() => {
    if (!state.isOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        picker.close();
      } else if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        picker.confirm();
      }
    };
    const onUp = () => {
      const current = drag.current;
      drag.current = null;
      if (current !== null && !current.moved) picker.selectRow(current.origin);
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerup", onUp);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerup", onUp);
    };
  }, [state.isOpen, picker]);

  return {
    onPointerDown: (event, id) => {
      if (event.button !== 0 || state.takenParagraphIds.has(id)) return;
      event.preventDefault();
      if (event.shiftKey) {
        picker.selectRow(id);
        return;
      }
      drag.current = { origin: id, moved: false };
    },
    onPointerEnter: (id) => {
      const current = drag.current;
      if (current === null || current.origin === id) return;
      current.moved = true;
      picker.selectSpan(current.origin, id);
    },
  };
}
