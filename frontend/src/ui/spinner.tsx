import "./ui.css";

export type SpinnerSize = "sm" | "md" | "lg" | "xl";

export function Spinner({ size = "md" }: { size?: SpinnerSize }) {
  return <span className={`ui-spinner ui-spinner--${size}`} role="status" aria-label="Loading" />;
}
