// A labelled voice picker with its options in groups and "None" first.
import type { VoiceOptionGroup } from "./speaker_form_rules";

export function VoiceSelect({ label, value, groups, onChange }: { label: string; value: string; groups: VoiceOptionGroup[]; onChange: (value: string) => void }) {
  return (
    <label className="speaker-form__field">
      <span className="speaker-form__label">{label}</span>
      <select aria-label={label} value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">None</option>
        {groups.map((group) => (
          <optgroup key={group.label} label={group.label}>
            {group.options.map((option) => (
              <option key={option.value} value={option.value} disabled={option.disabled}>
                {option.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
    </label>
  );
}
