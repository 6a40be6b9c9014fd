// The blocks of a markdown text as the interface reads it: one reading shared by the HTML
// it gives pastes and "Format Markdown" and by the document it gives the editor. Inline
// text is kept as written; each writer reads it its own way.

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

export type ListKind = "ul" | "ol" | "task";

export interface ListItem {
  text: string;
  checked: boolean;
}

export type MarkdownBlock =
  | { kind: "rule" }
  | { kind: "heading"; level: number; text: string }
  | { kind: "paragraph"; text: string }
  | { kind: "quote"; text: string }
  | { kind: "code"; text: string }
  | { kind: "list"; list: ListKind; items: ListItem[] }
  | { kind: "table"; header: string[]; rows: string[][] };

/** The text's blocks in order; none for blank text. */
export function markdownBlocks(text: string): MarkdownBlock[] {
  const lines = text.split(/\r?\n/);
  const blocks: MarkdownBlock[] = [];
  let list: { kind: "list"; list: ListKind; items: ListItem[] } | null = null;
  let code: string[] | null = null;

  const flush = () => {
    if (list !== null) blocks.push(list);
    list = null;
  };
  const addItem = (kind: ListKind, text: string, checked = false) => {
    if (list?.list !== kind) {
      flush();
      list = { kind: "list", list: kind, items: [] };
    }
    list.items.push({ text, checked });
  };
  const add = (block: MarkdownBlock) => {
    flush();
    blocks.push(block);
  };

  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index] ?? "";
    if (line.startsWith("```")) {
      if (code !== null) {
        blocks.push({ kind: "code", text: code.join("\n") });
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
      add({ kind: "rule" });
    } else if ((match = /^(#{1,6})\s+(.+)$/.exec(line))) {
      add({ kind: "heading", level: Math.min((match[1] ?? "#").length, 3), text: match[2] ?? "" });
    } else if ((match = /^[-*]\s+\[([ xX])\]\s+(.*)$/.exec(line))) {
      addItem("task", match[2] ?? "", match[1] !== " ");
    } else if ((match = /^[-*]\s+(.*)$/.exec(line))) {
      addItem("ul", match[1] ?? "");
    } else if ((match = /^\d+\.\s+(.*)$/.exec(line))) {
      addItem("ol", match[1] ?? "");
    } else if ((match = /^>\s*(.*)$/.exec(line))) {
      add({ kind: "quote", text: match[1] ?? "" });
    } else if (line.includes("|") && isSeparatorRow(lines[index + 1] ?? "")) {
      const header = splitCells(line);
      const rows: string[][] = [];
      let next = index + 2;
      while (next < lines.length && (lines[next] ?? "").trim() !== "" && (lines[next] ?? "").includes("|")) {
        const cells = splitCells(lines[next] ?? "");
        rows.push(header.map((_, column) => cells[column] ?? ""));
        next += 1;
      }
      add({ kind: "table", header, rows });
      index = next - 1;
    } else if (trimmed === "") {
      flush();
    } else {
      add({ kind: "paragraph", text: line });
    }
  }
  flush();
  if (code !== null && (code as string[]).length > 0) blocks.push({ kind: "code", text: (code as string[]).join("\n") });
  return blocks;
}
