import type { ButtonHTMLAttributes, Ref } from "react";
import { Spinner } from "./spinner";
import "./ui.css";

export type ButtonVariant = "primary" | "secondary" | "danger" | "ghost";
export type ButtonSize = "sm" | "md" | "lg";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  loading?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

/** A button that shows a spinner and refuses clicks while loading. */
export function Button({ variant = "primary", size = "md", loading = false, disabled, className, children, ...rest }: ButtonProps) {
  const classes = ["ui-button", `ui-button--${variant}`, `ui-button--${size}`, className].filter(Boolean).join(" ");
  return (
    <button type="button" {...rest} className={classes} disabled={disabled === true || loading} aria-busy={loading || undefined}>
      {loading && <Spinner size="sm" />}
      {children}
    </button>
  );
}
