// A form's unsaved edits when an agent changes the record the form edits: the fields the
// writer changed keep the writer's values and every other field takes the agent's, so a
// later save never writes a field the writer did not touch back over the agent's change.

export interface Rebased<T> {
  draft: T;
  /** The writer had edits, which were kept over the agent's version. */
  keptEdits: boolean;
}

const same = (a: unknown, b: unknown): boolean => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
const fieldsOf = (row: object): Record<string, unknown> => row as Record<string, unknown>;

/** `draft` is `base` with the writer's edits; `incoming` is the agent's version of `base`. */
export function rebaseDraft<T extends object>(base: T, draft: T, incoming: T): Rebased<T> {
  const merged = { ...fieldsOf(incoming) };
  let keptEdits = false;
  const fields = new Set([...Object.keys(base), ...Object.keys(draft)]);
  for (const field of fields) {
    const edited = fieldsOf(draft)[field];
    if (same(edited, fieldsOf(base)[field])) continue;
    merged[field] = edited;
    keptEdits = true;
  }
  return { draft: merged as T, keptEdits };
}

/** The toast when an agent changed a record while the writer had unsaved edits of it. */
export function keptDraftMessage(subject: string): string {
  return `An agent changed ${subject} while you had unsaved edits. Your edits were kept; the fields you did not change show the agent's version.`;
}
