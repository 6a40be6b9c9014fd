import type { KeyboardEvent } from "react";
import "./ui.css";

// A switch is named for assistive technology: by its visible `label`, or by `name` when
// its row shows the title apart from it.
export type SwitchProps = {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  /** Why the switch is disabled, as its tooltip. */
  title?: string | undefined;
} & ({ label: string; name?: never } | { name: string; label?: never });

/** Toggles on click, Space or Enter. */
export function Switch({ checked, onChange, label, name, disabled = false, title }: SwitchProps) {
  const toggle = () => {
    if (!disabled) onChange(!checked);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key === " " || event.key === "Enter") {
      event.preventDefault();
      toggle();
    }
  };
  return (
    <label className="ui-switch-row">
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={name}
        title={title}
        className={`ui-switch${checked ? " ui-switch--on" : ""}`}
        disabled={disabled}
        onClick={toggle}
        onKeyDown={onKeyDown}
      >
        <span className="ui-switch__thumb" />
      </button>
      {label !== undefined && <span>{label}</span>}
    </label>
  );
}
