// The small menu a right-click on an image opens at the pointer; any press outside,
// Escape, a scroll or the window losing focus closes it.
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { copyPrompt } from "../copy_prompt";

export interface ContextMenuItem {
  label: string;
  onSelect: () => void;
  disabled?: boolean;
  title?: string | undefined;
  danger?: boolean;
  separatorBefore?: boolean;
}

export interface ContextMenuAt {
  x: number;
  y: number;
}

export function ImageContextMenu({ at, items, onClose }: { at: ContextMenuAt | null; items: ContextMenuItem[]; onClose: () => void }) {
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (at === null) return;
    const outside = (event: Event) => {
      if (event.target instanceof Node && root.current?.contains(event.target)) return;
      onClose();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("pointerdown", outside);
    document.addEventListener("keydown", key);
    window.addEventListener("scroll", onClose, true);
    window.addEventListener("blur", onClose);
    return () => {
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("keydown", key);
      window.removeEventListener("scroll", onClose, true);
      window.removeEventListener("blur", onClose);
    };
  }, [at, onClose]);
  if (at === null) return null;
  return createPortal(
    <div ref={root} className="gen-context-menu" role="menu" style={{ left: at.x, top: at.y }}>
      {items.map((item) => (
        <div key={item.label}>
          {item.separatorBefore === true && <hr className="gen-context-separator" />}
          <button
            type="button"
            role="menuitem"
            className={`gen-context-item${item.danger === true ? " gen-context-item--danger" : ""}`}
            disabled={item.disabled}
            title={item.title}
            onClick={() => {
              onClose();
              item.onSelect();
            }}
          >
            {item.label}
          </button>
        </div>
      ))}
    </div>,
    document.body,
  );
}

/** The generation menu: copying the prompt it was rendered from. */
export function generationMenuItems(prompt: string | null | undefined): ContextMenuItem[] {
  const text = prompt ?? "";
  const none = text.trim() === "";
  return [{ label: "Copy prompt", onSelect: () => void copyPrompt(text), disabled: none, title: none ? "This image has no recorded prompt" : undefined }];
}

export interface ReferenceMenuActions {
  toggleLocked: () => void;
  delete: () => void;
}

/** The reference image menu: copy its prompt, lock or unlock it, and delete it once unlocked. */
export function referenceMenuItems(image: { promptUsed?: string | null; locked: boolean }, actions: ReferenceMenuActions): ContextMenuItem[] {
  return [
    ...generationMenuItems(image.promptUsed),
    { label: image.locked ? "Unlock" : "Lock", onSelect: actions.toggleLocked, separatorBefore: true },
    { label: "Delete", onSelect: actions.delete, danger: true, separatorBefore: true, disabled: image.locked, title: image.locked ? "Unlock first" : undefined },
  ];
}
