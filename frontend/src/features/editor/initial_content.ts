// How a document without a JSON sidecar is read: HTML is taken as it is, everything
// else is read as markdown (a leading HTML comment is markdown too).
export const EMPTY_DOCUMENT_HTML = "<p></p>";

export function isHtmlSource(content: string): boolean {
  const trimmed = content.trim();
  return trimmed.startsWith("<") && !trimmed.startsWith("<!--");
}

/** Whether an input carries content worth loading (an empty paragraph does not). */
export function hasContent(jsonContent: string | undefined, content: string | undefined): boolean {
  return (jsonContent !== undefined && jsonContent !== "") || (content !== undefined && content !== "" && content !== EMPTY_DOCUMENT_HTML);
}
