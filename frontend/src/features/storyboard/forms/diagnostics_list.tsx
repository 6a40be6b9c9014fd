// The lint findings under a field: blocking ones in the error colour, warnings in amber,
// each with its suggestion and, when its matched words are in the text, a button that
// takes them out.
import type { Diagnostic } from "../../../bindings/types";
import { removeMatched } from "./remove_matched";

export interface DiagnosticsListProps {
  diagnostics: readonly Diagnostic[];
  text: string;
  onRemove?: (text: string) => void;
}

export function DiagnosticsList({ diagnostics, text, onRemove }: DiagnosticsListProps) {
  if (diagnostics.length === 0) return null;
  return (
    <ul className="sb-form-diagnostics">
      {diagnostics.map((diagnostic, index) => (
        <li key={`${diagnostic.rule}-${index}`} className={diagnostic.severity === "block" ? "sb-form-diagnostic sb-form-diagnostic--block" : "sb-form-diagnostic sb-form-diagnostic--warn"}>
          <span>{diagnostic.message}</span>
          {diagnostic.suggestion === null || diagnostic.suggestion === "" ? null : <span className="sb-form-suggestion"> {diagnostic.suggestion}</span>}
          {onRemove === undefined || diagnostic.matched === "" || !text.includes(diagnostic.matched) ? null : (
            <button type="button" className="sb-form-remove" onClick={() => onRemove(removeMatched(text, diagnostic.matched))}>
              Remove “{diagnostic.matched}”
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}
