// What a document opens with when it has no JSON sidecar: HTML is taken as it is,
// everything else is read as markdown (a leading HTML comment is markdown too).
import { markdownToHtml } from "./markdown/markdown_to_html";

export const EMPTY_DOCUMENT_HTML = "<p></p>";

export function contentToHtml(content: string): string {
  const trimmed = content.trim();
  if (trimmed === "") return EMPTY_DOCUMENT_HTML;
  if (trimmed.startsWith("<") && !trimmed.startsWith("<!--")) return content;
  return markdownToHtml(content);
}

/** Whether an input carries content worth loading (an empty paragraph does not). */
export function hasContent(jsonContent: string | undefined, content: string | undefined): boolean {
  return (jsonContent !== undefined && jsonContent !== "") || (content !== undefined && content !== "" && content !== EMPTY_DOCUMENT_HTML);
}
