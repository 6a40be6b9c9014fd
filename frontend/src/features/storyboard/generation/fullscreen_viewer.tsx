// An image as large as the window allows, over everything. Escape, the backdrop or a
// click beside the painted picture closes it; focus goes to the close button and back
// to where it was.
import { useEffect, useRef, type MouseEvent } from "react";
import { createPortal } from "react-dom";

export interface Box {
  width: number;
  height: number;
}

/** Whether a point of an element showing a picture "contained" falls on the picture itself. */
export function onPaintedArea(box: Box, natural: Box, x: number, y: number): boolean {
  if (natural.width <= 0 || natural.height <= 0) return true;
  const scale = Math.min(box.width / natural.width, box.height / natural.height);
  const width = natural.width * scale;
  const height = natural.height * scale;
  const left = (box.width - width) / 2;
  const top = (box.height - height) / 2;
  return x >= left && x <= left + width && y >= top && y <= top + height;
}

function ExpandIcon() {
  return (
    <svg width={14} height={14} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M9 4H4v5M15 4h5v5M20 15v5h-5M4 15v5h5" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function CloseIcon() {
  return (
    <svg width={16} height={16} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M6 6l12 12M18 6L6 18" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" />
    </svg>
  );
}

/** The corner button of an image that offers the fullscreen view; shown on hover or focus. */
export function FullscreenButton({ onOpen }: { onOpen: () => void }) {
  return (
    <button type="button" className="gen-fullscreen-button" aria-label="View fullscreen" title="View fullscreen" onClick={onOpen}>
      <ExpandIcon />
    </button>
  );
}

export function FullscreenViewer({ src, alt = "", label, onClose }: { src: string; alt?: string; label?: string; onClose: () => void }) {
  const close = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    close.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        onClose();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      previous?.focus();
    };
  }, [onClose]);
  const onImageClick = (event: MouseEvent<HTMLImageElement>) => {
    event.stopPropagation();
    const image = event.currentTarget;
    const rect = image.getBoundingClientRect();
    const box = { width: rect.width, height: rect.height };
    if (!onPaintedArea(box, { width: image.naturalWidth, height: image.naturalHeight }, event.clientX - rect.left, event.clientY - rect.top)) onClose();
  };
  return createPortal(
    <div className="gen-fullscreen" role="dialog" aria-modal="true" aria-label={label} onClick={onClose}>
      <img className="gen-fullscreen-image" src={src} alt={alt} onClick={onImageClick} />
      <button
        ref={close}
        type="button"
        className="gen-fullscreen-close"
        aria-label="Close fullscreen view"
        title="Close (Esc)"
        onClick={(event) => {
          event.stopPropagation();
          onClose();
        }}
      >
        <CloseIcon />
      </button>
    </div>,
    document.body,
  );
}
