// A failure only the page sees (a clip the webview would not play) goes to the page's
// console and to the program's log alike, so that the log a user reads holds its cause.
import { errorText } from "./error_text";
import { logToProgram } from "./native_channel";

/** Logs "{tagged} {cause}": `tagged` is the "[Tag] what failed:" the console line begins with. */
export function logFailure(tagged: string, cause: unknown): void {
  console.error(tagged, cause);
  logToProgram("error", `${tagged} ${errorText(cause)}`);
}
