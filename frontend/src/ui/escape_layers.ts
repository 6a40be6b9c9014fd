// The open layers (dialogs and popovers) in the order they opened: Escape closes the
// topmost one, wherever the focus is, and only that one.
import { useEffect, useRef } from "react";

interface Layer {
  close: () => void;
}

const layers: Layer[] = [];

/** Closes the topmost open layer; a layer that does not close on Escape still shields those under it. */
export function closeTopLayer(): void {
  layers[layers.length - 1]?.close();
}

function onKeyDown(event: KeyboardEvent) {
  // A view that answered Escape itself (a menu, an inline editor) keeps it.
  if (event.key !== "Escape" || event.defaultPrevented || layers.length === 0) return;
  event.preventDefault();
  closeTopLayer();
}

/** Puts a layer on top while `open`; `close` is null for one that Escape must not close. */
export function useEscapeLayer(open: boolean, close: (() => void) | null): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => {
    if (!open) return;
    const layer: Layer = { close: () => latest.current?.() };
    layers.push(layer);
    if (layers.length === 1) document.addEventListener("keydown", onKeyDown);
    return () => {
      layers.splice(layers.indexOf(layer), 1);
      if (layers.length === 0) document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);
}
