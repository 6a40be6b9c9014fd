// The anchor picker's footer: what the selection does, clearing it, cancel and confirm.
import { guessPlatform } from "../shell/platform";
import { confirmShortcut, footerHint, selectionSummary } from "./anchor_hints";
import type { AnchorPickerService, AnchorPickerState } from "./anchor_picker_service";
import { selectionBounds } from "./anchor_rows";

const isMac = () => typeof navigator !== "undefined" && guessPlatform(navigator.userAgent, navigator.platform) === "macos";

export function AnchorPickerFooter({ picker, state }: { picker: AnchorPickerService; state: AnchorPickerState }) {
  const { range, count } = selectionBounds(state);
  const shortcut = confirmShortcut(isMac());
  return (
    <footer className="sb-picker-footer">
      <p className="sb-picker-hint">{footerHint({ position: state.position, selectedCount: count, issue: picker.selectionIssue(), pairing: picker.selectedPairRange() })}</p>
      <div className="sb-picker-actions">
        {range !== null && (
          <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => picker.clearSelection()}>
            Clear
          </button>
        )}
        <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={() => picker.close()}>
          Cancel
        </button>
        {range !== null && <span className="sb-picker-summary">{selectionSummary(range.first, range.last)}</span>}
        <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={!picker.canConfirm()} title={`${state.confirmLabel} (${shortcut})`} onClick={() => picker.confirm()}>
          {state.confirmLabel} <kbd>{shortcut}</kbd>
        </button>
      </div>
    </footer>
  );
}
