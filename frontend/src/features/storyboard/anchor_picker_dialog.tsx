// The dialog where the writer picks the paragraph range, and the start or end position,
// a shot is anchored to. The storyboard surface keeps it mounted; the picker service
// decides what it shows.
import { useSyncExternalStore } from "react";
import { pairNote, takenNote } from "./anchor_hints";
import { AnchorPickerFooter } from "./anchor_picker_footer";
import { AnchorPickerHeader } from "./anchor_picker_header";
import { AnchorPickerRows } from "./anchor_picker_rows";
import { anchorPicker, type AnchorPickerService } from "./anchor_picker_service";
import { useAnchorPointer } from "./use_anchor_pointer";
import "./storyboard.css";

export function AnchorPickerDialog({ picker = anchorPicker }: { picker?: AnchorPickerService }) {
  const state = useSyncExternalStore(picker.subscribe, picker.getSnapshot);
  const pointer = useAnchorPointer(picker, state);
  if (!state.isOpen) return null;

  return (
    <div className="sb-picker-layer">
      <button type="button" className="sb-picker-backdrop" aria-label="Close anchor picker" onClick={() => picker.close()} />
      <div className="sb-picker" role="dialog" aria-modal="true" aria-labelledby="sb-picker-heading">
        <AnchorPickerHeader picker={picker} state={state} />
        <div className="sb-picker-body">
          <AnchorPickerRows picker={picker} state={state} pointer={pointer} />
        </div>
        {state.takenParagraphIds.size > 0 && <p className="sb-picker-note">{takenNote(state.position)}</p>}
        {state.pairRangeByParagraphId.size > 0 && <p className="sb-picker-note">{pairNote(state.position)}</p>}
        <AnchorPickerFooter picker={picker} state={state} />
      </div>
    </div>
  );
}
