// The interface's markdown as HTML: for markdown-like pastes, for "Format Markdown" and for
// the blocks of a document without JSON yet that only an HTML reader settles (the rest of
// such a document is read straight into JSON). Its HTML is only ever handed to the editor's
// own parser, which keeps what the schema knows.
import { type ListItem, type ListKind, type MarkdownBlock, markdownBlocks } from "./markdown_blocks";

function escapeCode(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

/** Inline markup; "&" is left as it is so that entities typed by the user survive. */
export function inlineToHtml(text: string): string {
  return text
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/!\[(.*?)\]\((.*?)\)/g, '<img src="$2" alt="$1">')
    .replace(/\[(.*?)\]\((.*?)\)/g, '<a href="$2">$1</a>')
    .replace(/\*\*(.+?)\*\*/g, "<strong>$1</strong>")
    .replace(/__(.+?)__/g, "<strong>$1</strong>")
    .replace(/\*(.+?)\*/g, "<em>$1</em>")
    .replace(/_(.+?)_/g, "<em>$1</em>")
    .replace(/~~(.+?)~~/g, "<s>$1</s>")
    .replace(/`(.+?)`/g, "<code>$1</code>")
    .replace(/==(.+?)==/g, "<mark>$1</mark>");
}

const LIST_OPEN: Record<ListKind, string> = { ul: "<ul>", ol: "<ol>", task: '<ul data-type="taskList">' };
const LIST_CLOSE: Record<ListKind, string> = { ul: "</ul>", ol: "</ol>", task: "</ul>" };

function itemToHtml(kind: ListKind, { text, checked }: ListItem): string {
  if (kind !== "task") return `<li><p>${inlineToHtml(text)}</p></li>`;
  return `<li data-type="taskItem" data-checked="${checked}"><label><input type="checkbox"${checked ? " checked" : ""}></label><div><p>${inlineToHtml(text)}</p></div></li>`;
}

export function blockToHtml(block: MarkdownBlock): string {
  switch (block.kind) {
    case "rule":
      return "<hr>";
    case "heading":
      return `<h${block.level}>${inlineToHtml(block.text)}</h${block.level}>`;
    case "paragraph":
      return `<p>${inlineToHtml(block.text)}</p>`;
    case "quote":
      return `<blockquote><p>${inlineToHtml(block.text)}</p></blockquote>`;
    case "code":
      return `<pre><code>${escapeCode(block.text)}</code></pre>`;
    case "list":
      return LIST_OPEN[block.list] + block.items.map((item) => itemToHtml(block.list, item)).join("") + LIST_CLOSE[block.list];
    case "table": {
      const cells = (row: string[], tag: string) => `<tr>${row.map((cell) => `<${tag}>${inlineToHtml(cell)}</${tag}>`).join("")}</tr>`;
      return `<table><tbody>${cells(block.header, "th")}${block.rows.map((row) => cells(row, "td")).join("")}</tbody></table>`;
    }
  }
}

export function markdownToHtml(text: string): string {
  const blocks = markdownBlocks(text);
  return blocks.length === 0 ? "<p></p>" : blocks.map(blockToHtml).join("");
}
