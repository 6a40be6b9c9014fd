import type { ReactNode } from "react";
import "./ui.css";

export type AlertVariant = "error" | "warning" | "info" | "success";

const ICONS: Record<AlertVariant, string> = { error: "⛔", warning: "⚠️", info: "ℹ️", success: "✅" };

/** A notice box for assistive technology and eyes alike; a close handler adds its button. */
export function Alert({
  variant = "info",
  title,
  onClose,
  children,
}: {
  variant?: AlertVariant;
  title?: string;
  onClose?: () => void;
  children: ReactNode;
}) {
  return (
    <div className={`ui-alert ui-alert--${variant}`} role="alert">
      <span className="ui-alert__icon" aria-hidden="true">
        {ICONS[variant]}
      </span>
      <div className="ui-alert__content">
        {title !== undefined && <strong className="ui-alert__title">{title}</strong>}
        {children}
      </div>
      {onClose !== undefined && (
        <button type="button" className="ui-alert__close" aria-label="Close alert" onClick={onClose}>
          ×
        </button>
      )}
    </div>
  );
}
