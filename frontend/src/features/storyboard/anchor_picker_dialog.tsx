// The dialog where the writer picks the paragraph range, and the start or end position,
// a shot is anchored to. The storyboard surface keeps it mounted; the picker service
// decides what it shows.
import { useEffect, useRef, useSyncExternalStore, type PointerEvent as ReactPointerEvent } from "react";
import { guessPlatform } from "../shell/platform";
import { confirmShortcut, documentTitle, footerHint, pairNote, selectionSummary, takenNote } from "./anchor_hints";
import { anchorPicker, type AnchorPickerService } from "./anchor_picker_service";
import "./storyboard.css";

const isMac = () => typeof navigator !== "undefined" && guessPlatform(navigator.userAgent, navigator.platform) === "macos";

function rowMark(index: number, first: number, last: number): string | null {
  if (index === first && index === last) return "S·E";
  if (index === first) return "Start";
  if (index === last) return "End";
  return null;
}

export function AnchorPickerDialog({ picker = anchorPicker }: { picker?: AnchorPickerService }) {
  const state = useSyncExternalStore(picker.subscribe, picker.getSnapshot);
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

  if (!state.isOpen) return null;

  const ids = state.paragraphs.map((paragraph) => paragraph.id);
  const first = state.startId === null ? -1 : ids.indexOf(state.startId);
  const last = state.endId === null ? -1 : ids.indexOf(state.endId);
  const hasSelection = first >= 0 && last >= 0;
  const issue = picker.selectionIssue();
  const pairing = picker.selectedPairRange();
  const shortcut = confirmShortcut(isMac());
  const confirmable = picker.canConfirm();

  const onPointerDown = (event: ReactPointerEvent, id: string) => {
    if (event.button !== 0 || state.takenParagraphIds.has(id)) return;
    event.preventDefault();
    if (event.shiftKey) {
      picker.selectRow(id);
      return;
    }
    drag.current = { origin: id, moved: false };
  };
  const onPointerEnter = (id: string) => {
    const current = drag.current;
    if (current === null || current.origin === id) return;
    current.moved = true;
    picker.selectSpan(current.origin, id);
  };

  const seenOwners = new Set<string>();
  const seenTargets = new Set<string>();
  const body = () => {
    if (state.loading) return <p className="sb-picker-note">Loading paragraphs…</p>;
    if (state.error !== null) return <p className="sb-picker-error">{state.error}</p>;
    if (state.paragraphs.length === 0) return <p className="sb-picker-note">This chapter has no paragraphs yet.</p>;
    return (
      <ol className="sb-picker-rows">
        {state.paragraphs.map((paragraph, index) => {
          const owner = state.takenOwnerByParagraphId.get(paragraph.id);
          const target = state.pairRangeByParagraphId.get(paragraph.id);
          const taken = state.takenParagraphIds.has(paragraph.id);
          const ownerChip = owner !== undefined && !seenOwners.has(owner) ? owner : null;
          if (owner !== undefined) seenOwners.add(owner);
          const targetChip = target !== undefined && !seenTargets.has(target.key) ? target.label : null;
          if (target !== undefined) seenTargets.add(target.key);
          const selected = hasSelection && index >= Math.min(first, last) && index <= Math.max(first, last);
          const mark = hasSelection ? rowMark(index, Math.min(first, last), Math.max(first, last)) : null;
          const classes = ["sb-picker-row", taken && "sb-picker-row--taken", target !== undefined && "sb-picker-row--pair", selected && "sb-picker-row--selected"].filter(Boolean).join(" ");
          const title = taken && owner !== undefined ? `Already in “${owner}”` : target !== undefined ? "Click to pair with this shot's range" : undefined;
          return (
            <li key={paragraph.id}>
              <div
                role="button"
                tabIndex={taken ? -1 : 0}
                aria-disabled={taken || undefined}
                aria-pressed={selected}
                className={classes}
                title={title}
                onPointerDown={(event) => onPointerDown(event, paragraph.id)}
                onPointerEnter={() => onPointerEnter(paragraph.id)}
                onKeyDown={(event) => {
                  if (event.key === "Enter" || event.key === " ") {
                    if (event.ctrlKey || event.metaKey) return;
                    event.preventDefault();
                    picker.selectRow(paragraph.id);
                  }
                }}
              >
                <span className="sb-picker-number">{index + 1}</span>
                <span className="sb-picker-text">{paragraph.text}</span>
                {ownerChip !== null && <span className="sb-chip">{ownerChip}</span>}
                {targetChip !== null && <span className="sb-chip sb-chip--pair">{`Pairs with “${targetChip}”`}</span>}
                {mark !== null && <span className="sb-picker-mark">{mark}</span>}
              </div>
            </li>
          );
        })}
      </ol>
    );
  };

  return (
    <div className="sb-picker-layer">
      <button type="button" className="sb-picker-backdrop" aria-label="Close anchor picker" onClick={() => picker.close()} />
      <div className="sb-picker" role="dialog" aria-modal="true" aria-labelledby="sb-picker-heading">
        <header className="sb-picker-header">
          <div>
            <p className="sb-picker-kicker">Anchor</p>
            <h2 id="sb-picker-heading">Anchor shot to paragraphs</h2>
            <p className="sb-picker-document">{documentTitle(state.filePath)}</p>
          </div>
          <div className="sb-picker-position">
            <div role="group" aria-label="Anchor position" className="sb-switch">
              {(["start", "end"] as const).map((position) => (
                <button key={position} type="button" aria-pressed={state.position === position} className={state.position === position ? "sb-switch-on" : undefined} onClick={() => picker.setPosition(position)}>
                  {position === "start" ? "Start" : "End"}
                </button>
              ))}
            </div>
            <p className="sb-picker-note">End shots show during the second half of the range's narration.</p>
          </div>
          <button type="button" className="sb-icon-button" aria-label="Close" onClick={() => picker.close()}>
            ×
          </button>
        </header>
        <div className="sb-picker-body">{body()}</div>
        {state.takenParagraphIds.size > 0 && <p className="sb-picker-note">{takenNote(state.position)}</p>}
        {state.pairRangeByParagraphId.size > 0 && <p className="sb-picker-note">{pairNote(state.position)}</p>}
        <footer className="sb-picker-footer">
          <p className="sb-picker-hint">{footerHint({ position: state.position, selectedCount: hasSelection ? Math.abs(last - first) + 1 : 0, issue, pairing })}</p>
          <div className="sb-picker-actions">
            {hasSelection && (
              <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => picker.clearSelection()}>
                Clear
              </button>
            )}
            <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={() => picker.close()}>
              Cancel
            </button>
            {hasSelection && <span className="sb-picker-summary">{selectionSummary(Math.min(first, last), Math.max(first, last))}</span>}
            <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={!confirmable} title={`${state.confirmLabel} (${shortcut})`} onClick={() => picker.confirm()}>
              {state.confirmLabel} <kbd>{shortcut}</kbd>
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}
