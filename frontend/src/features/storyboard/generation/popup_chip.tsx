// A composer toolbar chip: a small toggle that opens a panel above it, closed by a press
// outside. A dot says the chip's setting is not at its default.
import { useEffect, useRef, useState, type ReactNode } from "react";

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
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (root.current !== null && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
  }, [open]);

  return (
    <div ref={root} className="gen-popup">
      <button type="button" className={`gen-chip${open ? " gen-chip--open" : ""}`} aria-expanded={open} title={title} disabled={disabled} onClick={() => setOpen(!open)}>
        {icon}
        <span>{label}</span>
        {dot && <span className="gen-chip-dot" aria-hidden="true" />}
      </button>
      {open && <div className={`gen-popup-panel gen-popup-panel--${align}`}>{children}</div>}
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
