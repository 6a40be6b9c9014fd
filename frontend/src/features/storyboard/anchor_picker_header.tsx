// The anchor picker's header: the document, the start or end position, and close.
import { documentTitle } from "./anchor_hints";
import type { AnchorPickerService, AnchorPickerState } from "./anchor_picker_service";

export function AnchorPickerHeader({ picker, state }: { picker: AnchorPickerService; state: AnchorPickerState }) {
  return (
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
  );
}
