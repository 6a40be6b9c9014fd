// What a storyboard view shows for a failed command: the user sentence of the shared
// table, except that a command the native side has not built yet says so in its own
// words, which tell the writer more than a generic apology.
import { isUnavailable } from "../project/unavailable";
import { errorText, userMessage } from "../shell/error_sentences";

export function shownError(error: unknown): string {
  const text = errorText(error);
  return isUnavailable(text) ? text : userMessage(text);
}
