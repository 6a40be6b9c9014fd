// A range slider that shows its value while dragged and hands it on only when the drag
// ends (pointer or key release, or blur), so a save or a preview never sees a half-way value.
import { useEffect, useId, useState } from "react";

export interface CommittedSliderProps {
  label: (value: number) => string;
  value: number;
  min: number;
  max: number;
  step: number;
  onCommit: (value: number) => void;
}

export function CommittedSlider({ label, value, min, max, step, onCommit }: CommittedSliderProps) {
  const id = useId();
  const [draft, setDraft] = useState(value);
  useEffect(() => setDraft(value), [value]);
  const commit = () => {
    if (draft !== value) onCommit(draft);
  };
  return (
    <div className="speaker-form__slider">
      <label htmlFor={id}>{label(draft)}</label>
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={step}
        value={draft}
        onChange={(event) => setDraft(Number(event.target.value))}
        onPointerUp={commit}
        onKeyUp={commit}
        onBlur={commit}
      />
    </div>
  );
}
