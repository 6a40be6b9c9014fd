// A modal dialog: Escape (when it is the topmost layer) and a backdrop click close it (unless told not to), Tab stays
// inside, focus goes to its first focusable element (or a given one) and comes back
// to where it was on close, and the page under it does not scroll.
import { useEffect, useRef, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { closeTopLayer, useEscapeLayer } from "./escape_layers";
import "./ui.css";

export type ModalSize = "sm" | "md" | "lg" | "xl" | "2xl" | "3xl" | "4xl" | "5xl" | "full";

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title?: string;
  size?: ModalSize;
  closeOnBackdrop?: boolean;
  closeOnEscape?: boolean;
  initialFocus?: RefObject<HTMLElement | null>;
  children: ReactNode;
}

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function Modal({ open, onClose, title, size = "md", closeOnBackdrop = true, closeOnEscape = true, initialFocus, children }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  useEscapeLayer(open, closeOnEscape ? onClose : null);

  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    const target = initialFocus?.current ?? panel.current?.querySelector<HTMLElement>(FOCUSABLE) ?? panel.current;
    target?.focus();
    return () => {
      document.body.style.overflow = overflow;
      previous?.focus();
    };
  }, [open, initialFocus]);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // The dialog takes every key first, so views underneath see none.
    event.stopPropagation();
    if (event.key === "Escape") {
      closeTopLayer();
      return;
    }
    if (event.key !== "Tab" || panel.current === null) return;
    const focusable = [...panel.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (first === undefined || last === undefined) {
      event.preventDefault();
      return;
    }
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className="ui-modal__backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && closeOnBackdrop) onClose();
      }}
      onKeyDown={onKeyDown}
    >
      <div ref={panel} className={`ui-modal ui-modal--${size}`} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        {title !== undefined && (
          <header className="ui-modal__header">
            <h2 className="ui-modal__title font-display">{title}</h2>
            <button type="button" className="ui-modal__close" aria-label="Close modal" onClick={onClose}>
              ×
            </button>
          </header>
        )}
        <div className="ui-modal__body">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
