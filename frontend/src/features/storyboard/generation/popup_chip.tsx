// A composer toolbar chip: a small toggle that opens a panel above it, closed by a press
// outside or by Escape. A dot says the chip's setting is not at its default. The panel is
// laid over the page and kept inside the window; a press in a dialog the panel opened is
// not outside.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "../../../ui/escape_layers";
import { popupPlacement } from "./popup_placement";

export interface PopupChipProps {
  icon?: ReactNode;
  label: string;
  title: string;
  dot?: boolean;
  disabled?: boolean;
  align?: "left" | "right";
  children: ReactNode;
}

export function PopupChip({ icon, label, title, dot = false, disabled = false, align = "left", children }: PopupChipProps) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<CSSProperties | null>(null);
  const chip = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  // Set while a press travels through this chip's part of the view, portals (the panel, its
  // dialogs) included, before it reaches the document.
  const pressedInside = useRef(false);
  useEscapeLayer(open, () => setOpen(false));

  useEffect(() => {
    if (!open) return;
    const onPointer = () => {
      if (!pressedInside.current) setOpen(false);
      pressedInside.current = false;
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
  }, [open]);

  useLayoutEffect(() => {
    if (!open) {
      setPlacement(null);
      return;
    }
    const place = () => {
      if (chip.current === null || panel.current === null) return;
      const size = panel.current.getBoundingClientRect();
      setPlacement(popupPlacement(chip.current.getBoundingClientRect(), size, { width: window.innerWidth, height: window.innerHeight }, align));
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open, align]);

  return (
    <div className="gen-popup" onPointerDownCapture={() => (pressedInside.current = true)}>
      <button ref={chip} type="button" className={`gen-chip${open ? " gen-chip--open" : ""}`} aria-expanded={open} title={title} disabled={disabled} onClick={() => setOpen(!open)}>
        {icon}
        <span>{label}</span>
        {dot && <span className="gen-chip-dot" aria-hidden="true" />}
      </button>
      {open &&
        createPortal(
          <div ref={panel} className="gen-popup-panel" style={placement ?? { left: 0, top: 0, visibility: "hidden" }}>
            {children}
          </div>,
          document.body,
        )}
    </div>
  );
}

export function PopupSection({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="gen-popup-section">
      <h4 className="gen-section-heading">{heading}</h4>
      {children}
    </section>
  );
}
