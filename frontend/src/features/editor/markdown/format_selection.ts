// "Format Markdown": markdown typed as plain text in the selection becomes formatted.
import type { EditorState } from "@tiptap/pm/state";
import { markdownToHtml } from "./markdown_to_html";

const PLAIN_NODES = new Set(["paragraph", "text", "hardBreak"]);

/** The HTML that replaces the selection, or null when there is nothing to format. */
export function formatSelectionAsMarkdown(state: EditorState, from: number, to: number): string | null {
  if (from >= to) return null;
  let plain = true;
  state.doc.nodesBetween(from, to, (node) => {
    if (!PLAIN_NODES.has(node.type.name)) plain = false;
    return plain;
  });
  if (!plain) return null;
  const text = state.doc.textBetween(from, to, "\n", "\n");
  if (text.trim() === "") return null;
  const html = markdownToHtml(text);
  const single = /^<p>([\s\S]*)<\/p>$/.exec(html);
  if (single !== null && !html.slice(3).includes("<p>") && !text.includes("\n")) {
    const inner = single[1] ?? "";
    return inner.includes("<") ? inner : null;
  }
  return html;
}
