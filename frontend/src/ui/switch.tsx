import type { KeyboardEvent } from "react";
import "./ui.css";

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: string;
  disabled?: boolean;
}

/** Toggles on click, Space or Enter. */
export function Switch({ checked, onChange, label, disabled = false }: SwitchProps) {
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
        aria-label={label === undefined ? "Toggle" : undefined}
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
