// How an image shows in a document: aligned as its node says, with corner handles to
// resize it while it is selected. The size is written to the node once, on release.
import { NodeViewWrapper, type ReactNodeViewProps } from "@tiptap/react";
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { asImageAlign } from "../document_image";
import { CORNERS, cornerLabel, resizedImage, type Corner } from "./image_resize";

export function ResizableImageView({ node, selected, updateAttributes, editor }: ReactNodeViewProps) {
  const image = useRef<HTMLImageElement>(null);
  const [drag, setDrag] = useState<{ width: number; height: number } | null>(null);
  const align = asImageAlign(node.attrs.align);
  const width = node.attrs.width as number | null;
  const height = node.attrs.height as number | null;

  const start = (corner: Corner) => (event: ReactPointerEvent<HTMLSpanElement>) => {
    const element = image.current;
    if (element === null) return;
    event.preventDefault();
    event.stopPropagation();
    const handle = event.currentTarget;
    handle.setPointerCapture(event.pointerId);
    const startX = event.clientX;
    const content = editor.view.dom.clientWidth;
    const origin = {
      width: width ?? (element.naturalWidth || element.width),
      height: height ?? (element.naturalHeight || element.height),
      corner,
      contentWidth: content > 0 ? content : null,
    };
    if (origin.width <= 0 || origin.height <= 0) return;
    const previousSelect = document.body.style.userSelect;
    document.body.style.userSelect = "none";
    let last = { width: origin.width, height: origin.height };
    const move = (moveEvent: PointerEvent) => {
      last = resizedImage(origin, moveEvent.clientX - startX);
      setDrag(last);
    };
    const up = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", up);
      handle.removeEventListener("pointercancel", up);
      document.body.style.userSelect = previousSelect;
      setDrag(null);
      updateAttributes({ width: last.width, height: last.height });
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", up);
    handle.addEventListener("pointercancel", up);
  };

  const shown = drag ?? { width, height };
  return (
    <NodeViewWrapper className={`editor-image editor-image--${align}${selected ? " is-selected" : ""}`} data-align={align}>
      <span className="editor-image__frame">
        <img
          ref={image}
          src={(node.attrs.src as string | null) ?? ""}
          alt={(node.attrs.alt as string | null) ?? ""}
          title={(node.attrs.title as string | null) ?? undefined}
          data-align={align}
          draggable={false}
          style={{ width: shown.width ?? undefined, height: shown.height ?? undefined }}
        />
        {drag !== null && (
          <span className="editor-image__size">
            {drag.width} × {drag.height}
          </span>
        )}
        {/* The handle keeps the captured pointer during a drag, so it stays mounted, only hidden. */}
        {selected &&
          editor.isEditable &&
          CORNERS.map((corner) => (
            <span key={corner} role="button" aria-label={cornerLabel(corner)} className={`editor-image__handle editor-image__handle--${corner}${drag !== null ? " is-hidden" : ""}`} onPointerDown={start(corner)} />
          ))}
      </span>
    </NodeViewWrapper>
  );
}
