// The anchor picker's body: the chapter's paragraphs as selectable rows, or why there are none.
import type { AnchorPickerService, AnchorPickerState } from "./anchor_picker_service";
import { anchorRows } from "./anchor_rows";
import type { AnchorPointer } from "./use_anchor_pointer";

export function AnchorPickerRows({ picker, state, pointer }: { picker: AnchorPickerService; state: AnchorPickerState; pointer: AnchorPointer }) {
  if (state.loading) return <p className="sb-picker-note">Loading paragraphs…</p>;
  if (state.error !== null) return <p className="sb-picker-error">{state.error}</p>;
  if (state.paragraphs.length === 0) return <p className="sb-picker-note">This chapter has no paragraphs yet.</p>;
  return (
    <ol className="sb-picker-rows">
      {anchorRows(state).map(({ paragraph, taken, ownerChip, targetChip, pair, selected, mark, title }, index) => {
        const classes = ["sb-picker-row", taken && "sb-picker-row--taken", pair && "sb-picker-row--pair", selected && "sb-picker-row--selected"].filter(Boolean).join(" ");
        return (
          <li key={paragraph.id}>
            <div
              role="button"
              tabIndex={taken ? -1 : 0}
              aria-disabled={taken || undefined}
              aria-pressed={selected}
              className={classes}
              title={title}
              onPointerDown={(event) => pointer.onPointerDown(event, paragraph.id)}
              onPointerEnter={() => pointer.onPointerEnter(paragraph.id)}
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
}
