// The states a view shows in place of its content: loading, and a failed load with its
// retry.
import { Button } from "./button";
import { Spinner } from "./spinner";
import "./ui.css";

export function ViewLoading({ label }: { label?: string }) {
  return (
    <div className="document-view__centred">
      <Spinner /> {label}
    </div>
  );
}

/** A failed load; "Retry" reloads the whole interface. */
export function ViewError({ title, message }: { title: string; message: string }) {
  return (
    <div className="document-view__error" role="alert">
      <h2>{title}</h2>
      <p>{message}</p>
      <Button onClick={() => window.location.reload()}>Retry</Button>
    </div>
  );
}
