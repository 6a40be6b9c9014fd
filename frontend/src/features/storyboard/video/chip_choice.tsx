// One setting of the video workspace, as a row of chips.

/** A labelled row of option chips, one of them on; a blocked chip is disabled and says why. */
export function ChipChoice<V extends string>({ label, choices, current, blocked = () => null, onPick }: { label: string; choices: ReadonlyArray<{ value: V; label: string }>; current: V; blocked?: (value: V) => string | null; onPick: (value: V) => void }) {
  return (
    <>
      <span className="vid-label">{label}</span>
      <div className="gen-chip-row">
        {choices.map((choice) => {
          const reason = blocked(choice.value);
          return (
            <button key={choice.value} type="button" className={`gen-option${current === choice.value ? " gen-option--on" : ""}`} disabled={reason !== null} title={reason ?? undefined} onClick={() => onPick(choice.value)}>
              {choice.label}
            </button>
          );
        })}
      </div>
    </>
  );
}
