// The prompt a form sends to the image generator, folded to its first line until opened,
// with a button that copies it.
import { useEffect, useRef, useState } from "react";
import { copyPrompt } from "./copy_prompt";
import "./storyboard.css";

export const COPIED_MARK_MS = 1200;
const DEFAULT_DESCRIPTION = "The string sent to the image generator. Updates live as you edit.";

/** The first line cut to 60 characters, trailing spaces removed, "…" when it was longer. */
// Two overlapping sheets, drawn inline so the button looks the same whatever fonts the machine has.
function CopyIcon() {
  return (
    <svg width={14} height={14} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M9 9h11v11H9zM5 15H4V4h11v1" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinejoin="round" />
    </svg>
  );
}

export function foldedPrompt(prompt: string): string {
  const line = prompt.split("\n")[0] ?? "";
  return line.length > 60 ? `${line.slice(0, 60).trimEnd()}…` : line;
}

export interface PromptPreviewProps {
  prompt: string;
  defaultOpen?: boolean;
  /** Given together, the caller keeps whether the prompt is open; defaultOpen is then unused. */
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  label?: string;
  description?: string;
  overlay?: boolean;
}

export function PromptPreview({ prompt, defaultOpen = false, open: heldOpen, onOpenChange, label = "Prompt preview", description = DEFAULT_DESCRIPTION, overlay = false }: PromptPreviewProps) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const open = heldOpen ?? ownOpen;
  const setOpen = onOpenChange ?? setOwnOpen;
  const [copied, setCopied] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MARK_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  useEffect(() => {
    if (!overlay || !open) return;
    const onPointer = (event: PointerEvent) => {
      if (root.current !== null && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [overlay, open]);

  return (
    <div ref={root} className={`sb-prompt${overlay ? " sb-prompt--overlay" : ""}`}>
      <div className="sb-prompt-header">
        <button type="button" className="sb-prompt-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
          <span className="sb-prompt-label">{label}</span>
          {!open && <span className="sb-prompt-folded">{foldedPrompt(prompt)}</span>}
        </button>
        <button
          type="button"
          className="sb-icon-button"
          title="Copy prompt to clipboard"
          aria-label="Copy prompt to clipboard"
          onClick={() => void copyPrompt(prompt).then((done) => done && setCopied(true))}
        >
          {copied ? "✓" : <CopyIcon />}
        </button>
      </div>
      {open && (
        <div className="sb-prompt-body">
          <p className="sb-prompt-description">{description}</p>
          <pre className="sb-prompt-text">{prompt.trim() === "" ? "(empty)" : prompt}</pre>
        </div>
      )}
    </div>
  );
}
