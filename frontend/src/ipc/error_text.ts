// The text of a thrown value, for a log line and for the rules that choose a user's
// sentence: a rejection's own text where it has one, else the value as JSON, so that
// a plain object thrown or rejected shows what it held.

/** An Error's message (a CommandError's native text), a string itself, else its JSON or text form. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
