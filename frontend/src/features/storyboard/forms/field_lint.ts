// Linting a field as the user types: one request 350 ms after the last change, and
// only the answer to the latest request is shown. Lint is advice, so a failed request
// shows nothing rather than an error.
import { useEffect, useState } from "react";
import { promptkitLintField } from "../../../bindings/commands";
import type { Diagnostic } from "../../../bindings/types";

export const LINT_DELAY_MS = 350;

export interface DelayTimer {
  set: (run: () => void, ms: number) => unknown;
  clear: (handle: unknown) => void;
}

const realTimer: DelayTimer = { set: (run, ms) => setTimeout(run, ms), clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>) };

type Lint = (sectionId: string, fieldKey: string, text: string) => Promise<Diagnostic[]>;

export class FieldLint {
  readonly #lint: Lint;
  readonly #timer: DelayTimer;
  readonly #show: (diagnostics: readonly Diagnostic[]) => void;
  #handle: unknown = null;
  #latest = 0;

  constructor(show: (diagnostics: readonly Diagnostic[]) => void, lint: Lint = promptkitLintField, timer: DelayTimer = realTimer) {
    this.#show = show;
    this.#lint = lint;
    this.#timer = timer;
  }

  /** A blank text, or a field without rules, is never sent and clears what was shown. */
  changed(sectionId: string, fieldKey: string, text: string, enabled: boolean): void {
    this.cancel();
    const request = ++this.#latest;
    if (!enabled || text.trim() === "") {
      this.#show([]);
      return;
    }
    this.#handle = this.#timer.set(() => {
      this.#handle = null;
      this.#lint(sectionId, fieldKey, text).then(
        (diagnostics) => {
          if (request === this.#latest) this.#show(diagnostics);
        },
        () => {
          if (request === this.#latest) this.#show([]);
        },
      );
    }, LINT_DELAY_MS);
  }

  cancel(): void {
    if (this.#handle !== null) this.#timer.clear(this.#handle);
    this.#handle = null;
  }
}

export function useFieldLint(sectionId: string, fieldKey: string, text: string, enabled: boolean): readonly Diagnostic[] {
  const [diagnostics, setDiagnostics] = useState<readonly Diagnostic[]>([]);
  const [lint] = useState(() => new FieldLint(setDiagnostics));
  useEffect(() => {
    lint.changed(sectionId, fieldKey, text, enabled);
    return () => lint.cancel();
  }, [lint, sectionId, fieldKey, text, enabled]);
  return diagnostics;
}
