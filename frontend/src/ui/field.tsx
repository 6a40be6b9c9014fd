// Text input, text area and select share the label and the error line tied to the
// control for assistive technology.
import { useId, type InputHTMLAttributes, type ReactNode, type Ref, type SelectHTMLAttributes, type TextareaHTMLAttributes } from "react";
import "./ui.css";

interface FieldFrameProps {
  id: string;
  label: string | undefined;
  error: string | undefined;
  extra?: ReactNode;
  children: ReactNode;
}

function FieldFrame({ id, label, error, extra, children }: FieldFrameProps) {
  return (
    <div className="ui-field">
      {label !== undefined && (
        <label className="ui-field__label" htmlFor={id}>
          {label}
        </label>
      )}
      {children}
      {extra}
      {error !== undefined && (
        <p className="ui-field__error" id={`${id}-error`} role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

function errorProps(id: string, error: string | undefined) {
  return error === undefined ? {} : { "aria-invalid": true, "aria-describedby": `${id}-error` };
}

export interface TextInputProps extends InputHTMLAttributes<HTMLInputElement> {
  label?: string;
  error?: string;
  ref?: Ref<HTMLInputElement>;
}

export function TextInput({ label, error, id, className, ...rest }: TextInputProps) {
  const fallback = useId();
  const controlId = id ?? fallback;
  return (
    <FieldFrame id={controlId} label={label} error={error}>
      <input {...rest} id={controlId} className={["ui-control", className].filter(Boolean).join(" ")} {...errorProps(controlId, error)} />
    </FieldFrame>
  );
}

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  label?: string;
  error?: string;
  showCount?: boolean;
}

/** The counter reads "{length}/{max}" when asked for and a maximum is set. */
export function TextArea({ label, error, id, className, showCount = false, maxLength, value, ...rest }: TextAreaProps) {
  const fallback = useId();
  const controlId = id ?? fallback;
  const length = typeof value === "string" ? value.length : 0;
  const counter =
    showCount && maxLength !== undefined ? <span className="ui-field__count">{`${length}/${maxLength}`}</span> : undefined;
  return (
    <FieldFrame id={controlId} label={label} error={error} extra={counter}>
      <textarea
        {...rest}
        id={controlId}
        value={value}
        maxLength={maxLength}
        className={["ui-control", className].filter(Boolean).join(" ")}
        {...errorProps(controlId, error)}
      />
    </FieldFrame>
  );
}

export interface SelectProps extends SelectHTMLAttributes<HTMLSelectElement> {
  label?: string;
  error?: string;
}

export function Select({ label, error, id, className, children, ...rest }: SelectProps) {
  const fallback = useId();
  const controlId = id ?? fallback;
  return (
    <FieldFrame id={controlId} label={label} error={error}>
      <select {...rest} id={controlId} className={["ui-control", className].filter(Boolean).join(" ")} {...errorProps(controlId, error)}>
        {children}
      </select>
    </FieldFrame>
  );
}
