// A failure only the page sees (a clip the webview would not play) goes to the page's
// console and to the program's log alike, so that the log a user reads holds its cause.
import { logToProgram } from "./native_channel";

function causeText(cause: unknown): string {
  if (cause instanceof Error) return cause.message;
  if (typeof cause === "string") return cause;
  try {
    return JSON.stringify(cause) ?? String(cause);
  } catch {
    return String(cause);
  }
}

/** Logs "{tagged} {cause}": `tagged` is the "[Tag] what failed:" the console line begins with. */
export function logFailure(tagged: string, cause: unknown): void {
  console.error(tagged, cause);
  logToProgram("error", `${tagged} ${causeText(cause)}`);
}
