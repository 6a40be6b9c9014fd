// The row between two paragraph cards: the pause after the first, and "Insert paragraph".
import { memo } from "react";
import { longerPause, NEW_PAUSE_SECS, shorterPause } from "./narration_rules";

export interface PauseRowProps {
  paragraphId: string;
  pauseAfterSecs: number | null;
  onPause: (paragraphId: string, seconds: number | null) => void;
  onInsert: (paragraphId: string) => void;
}

export const PauseRow = memo(function PauseRow({ paragraphId, pauseAfterSecs, onPause, onInsert }: PauseRowProps) {
  const insert = (
    <button type="button" className="narration-link" onClick={() => onInsert(paragraphId)}>
      Insert paragraph
    </button>
  );
  if (pauseAfterSecs === null || pauseAfterSecs === 0) {
    return (
      <div className="narration-pause">
        <button type="button" className="narration-link" onClick={() => onPause(paragraphId, NEW_PAUSE_SECS)}>
          Add pause
        </button>
        <span className="narration-pause__separator">|</span>
        {insert}
      </div>
    );
  }
  return (
    <div className="narration-pause narration-pause--set">
      <div className="narration-pause__rule">
        <span aria-hidden="true">⏸</span>
        <button type="button" aria-label="Shorter pause" onClick={() => onPause(paragraphId, shorterPause(pauseAfterSecs))}>
          −
        </button>
        <span className="narration-pause__value">{pauseAfterSecs}s</span>
        <button type="button" aria-label="Longer pause" onClick={() => onPause(paragraphId, longerPause(pauseAfterSecs))}>
          +
        </button>
        <button type="button" aria-label="Remove pause" onClick={() => onPause(paragraphId, null)}>
          ×
        </button>
      </div>
      {insert}
    </div>
  );
});
