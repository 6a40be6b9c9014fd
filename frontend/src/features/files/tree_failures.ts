// The words of a failed file-tree operation. The native text often begins with the same
// lead-in as the message ("Failed to create file: …") and ends with the system's error
// number; the person reads the lead-in once and the system's sentence without the number.
const OS_ERROR = / \(os error \d+\)$/;

/** "{lead}: {the native sentence}", e.g. "Failed to create file: File exists". */
export function treeFailure(lead: string, error: string): string {
  let sentence = error.replace(OS_ERROR, "");
  const separator = sentence.indexOf(": ");
  if (sentence.startsWith(lead) && separator >= 0) sentence = sentence.slice(separator + 2);
  return `${lead}: ${sentence}`;
}
