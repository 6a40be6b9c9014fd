// The shot workspace's header controls: the title editor, and the "More actions" menu.
import { useRef, useState } from "react";
import { Menu } from "../../../ui/menu";
import { ChipIcon } from "./chip_icons";

/** The display name with a rename button; Enter or leaving commits the trimmed title, Escape cancels. */
export function TitleEditor({ displayName, title, onCommit }: { displayName: string; title: string; onCommit: (title: string) => void }) {
  const [draft, setDraft] = useState<string | null>(null);
  const cancelled = useRef(false);
  if (draft === null) {
    return (
      <span className="shot-title">
        <span className="shot-title-name">{displayName === "" ? "…" : displayName}</span>
        <button type="button" className="sb-icon-button" aria-label="Rename shot" title="Rename shot" onClick={() => setDraft(title)}>
          <ChipIcon name="pencil" />
        </button>
      </span>
    );
  }
  const finish = () => {
    if (!cancelled.current) onCommit(draft.trim());
    cancelled.current = false;
    setDraft(null);
  };
  return (
    <input
      className="shot-title shot-title-input"
      aria-label="Shot name"
      placeholder="Name this shot…"
      autoFocus
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={finish}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          event.currentTarget.blur();
        } else if (event.key === "Escape") {
          event.preventDefault();
          cancelled.current = true;
          event.currentTarget.blur();
        }
      }}
    />
  );
}

export function MoreActions({ onDelete }: { onDelete: () => void }) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  return (
    <>
      <button ref={anchor} type="button" className="sb-icon-button" aria-label="More actions" title="More actions" aria-expanded={open} onClick={() => setOpen(!open)}>
        <svg width={16} height={16} viewBox="0 0 24 24" aria-hidden="true">
          <path d="M5 12h.01M12 12h.01M19 12h.01" fill="none" stroke="currentColor" strokeWidth={3} strokeLinecap="round" />
        </svg>
      </button>
      <Menu anchor={anchor} items={[{ label: "Delete shot", onSelect: onDelete }]} open={open} onClose={() => setOpen(false)} />
    </>
  );
}
