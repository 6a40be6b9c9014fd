// A small markdown reader of the interface: for documents without JSON yet, for
// markdown-like pastes and for "Format Markdown". Its HTML is only ever handed to the
// editor's own parser, which keeps what the schema knows.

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

const PIPE = "\u0000";

/** The cells of a table line; an escaped "\|" stays a literal pipe. */
export function splitCells(line: string): string[] {
  let body = line.trim();
  if (body.startsWith("|")) body = body.slice(1);
  if (body.endsWith("|") && !body.endsWith("\\|")) body = body.slice(0, -1);
  return body
    .replace(/\\\|/g, PIPE)
    .split("|")
    .map((cell) => cell.replaceAll(PIPE, "|").trim());
}

export function isSeparatorRow(line: string): boolean {
  if (!line.includes("|") || !line.includes("-")) return false;
  return splitCells(line).every((cell) => /^:?-+:?$/.test(cell));
}

/** True when some line holding "|" is followed by a separator row. */
export function hasPipeTable(text: string): boolean {
  const lines = text.split(/\r?\n/);
  return lines.some((line, index) => line.includes("|") && index + 1 < lines.length && isSeparatorRow(lines[index + 1] ?? ""));
}

type ListKind = "ul" | "ol" | "task";

const LIST_OPEN: Record<ListKind, string> = { ul: "<ul>", ol: "<ol>", task: '<ul data-type="taskList">' };
const LIST_CLOSE: Record<ListKind, string> = { ul: "</ul>", ol: "</ol>", task: "</ul>" };

export function markdownToHtml(text: string): string {
  const lines = text.split(/\r?\n/);
  const out: string[] = [];
  let list: { kind: ListKind; items: string[] } | null = null;
  let code: string[] | null = null;

  const flush = () => {
    if (list !== null) out.push(LIST_OPEN[list.kind] + list.items.join("") + LIST_CLOSE[list.kind]);
    list = null;
  };
  const addItem = (kind: ListKind, item: string) => {
    if (list?.kind !== kind) {
      flush();
      list = { kind, items: [] };
    }
    list.items.push(item);
  };
  const emitCode = (collected: string[]) => out.push(`<pre><code>${escapeCode(collected.join("\n"))}</code></pre>`);

  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index] ?? "";
    if (line.startsWith("```")) {
      if (code !== null) {
        emitCode(code);
        code = null;
      } else {
        flush();
        code = [];
      }
      continue;
    }
    if (code !== null) {
      code.push(line);
      continue;
    }
    const trimmed = line.trim();
    let match: RegExpExecArray | null;
    if (/^(?:-{3,}|_{3,}|\*{3,})$/.test(trimmed)) {
      flush();
      out.push("<hr>");
    } else if ((match = /^(#{1,6})\s+(.+)$/.exec(line))) {
      flush();
      const level = Math.min((match[1] ?? "#").length, 3);
      out.push(`<h${level}>${inlineToHtml(match[2] ?? "")}</h${level}>`);
    } else if ((match = /^[-*]\s+\[([ xX])\]\s+(.*)$/.exec(line))) {
      const checked = match[1] !== " ";
      addItem(
        "task",
        `<li data-type="taskItem" data-checked="${checked}"><label><input type="checkbox"${checked ? " checked" : ""}></label><div><p>${inlineToHtml(match[2] ?? "")}</p></div></li>`,
      );
    } else if ((match = /^[-*]\s+(.*)$/.exec(line))) {
      addItem("ul", `<li><p>${inlineToHtml(match[1] ?? "")}</p></li>`);
    } else if ((match = /^\d+\.\s+(.*)$/.exec(line))) {
      addItem("ol", `<li><p>${inlineToHtml(match[1] ?? "")}</p></li>`);
    } else if ((match = /^>\s*(.*)$/.exec(line))) {
      flush();
      out.push(`<blockquote><p>${inlineToHtml(match[1] ?? "")}</p></blockquote>`);
    } else if (line.includes("|") && isSeparatorRow(lines[index + 1] ?? "")) {
      flush();
      const header = splitCells(line);
      const rows: string[] = [];
      let next = index + 2;
      while (next < lines.length && (lines[next] ?? "").trim() !== "" && (lines[next] ?? "").includes("|")) {
        const cells = splitCells(lines[next] ?? "");
        rows.push(`<tr>${header.map((_, column) => `<td>${inlineToHtml(cells[column] ?? "")}</td>`).join("")}</tr>`);
        next += 1;
      }
      out.push(`<table><tbody><tr>${header.map((cell) => `<th>${inlineToHtml(cell)}</th>`).join("")}</tr>${rows.join("")}</tbody></table>`);
      index = next - 1;
    } else if (trimmed === "") {
      flush();
    } else {
      flush();
      out.push(`<p>${inlineToHtml(line)}</p>`);
    }
  }
  flush();
  if (code !== null && (code as string[]).length > 0) emitCode(code);
  return out.length === 0 ? "<p></p>" : out.join("");
}
