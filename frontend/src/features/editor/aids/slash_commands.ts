// The block commands offered after "/" in a document, and how a query picks them.
import type { Editor } from "@tiptap/core";
import type { EditorState } from "@tiptap/pm/state";

export interface SlashCommand {
  id: string;
  label: string;
  description: string;
  keywords: string[];
  command: (editor: Editor, projectId: string | undefined) => void | Promise<void>;
}

export type InsertImage = (editor: Editor, projectId: string | undefined) => Promise<void>;

export function documentSlashCommands(insertImage: InsertImage): SlashCommand[] {
  return [
    { id: "paragraph", label: "Text", description: "Just start writing with plain text", keywords: ["text", "paragraph", "p", "normal"], command: (e) => void e.chain().focus().setParagraph().run() },
    { id: "heading1", label: "Heading 1", description: "Large section heading", keywords: ["h1", "heading", "title", "large"], command: (e) => void e.chain().focus().toggleHeading({ level: 1 }).run() },
    { id: "heading2", label: "Heading 2", description: "Medium section heading", keywords: ["h2", "heading", "subtitle", "medium"], command: (e) => void e.chain().focus().toggleHeading({ level: 2 }).run() },
    { id: "heading3", label: "Heading 3", description: "Small section heading", keywords: ["h3", "heading", "small"], command: (e) => void e.chain().focus().toggleHeading({ level: 3 }).run() },
    { id: "bullet-list", label: "Bullet List", description: "Create a simple bullet list", keywords: ["ul", "unordered", "list", "bullet", "bullets"], command: (e) => void e.chain().focus().toggleBulletList().run() },
    { id: "numbered-list", label: "Numbered List", description: "Create a numbered list", keywords: ["ol", "ordered", "list", "number", "numbers"], command: (e) => void e.chain().focus().toggleOrderedList().run() },
    { id: "task-list", label: "Task List", description: "Create a to-do list with checkboxes", keywords: ["todo", "task", "checkbox", "checklist", "check"], command: (e) => void e.chain().focus().toggleTaskList().run() },
    { id: "blockquote", label: "Quote", description: "Capture a quote", keywords: ["quote", "blockquote", "citation", ">"], command: (e) => void e.chain().focus().toggleBlockquote().run() },
    { id: "code-block", label: "Code Block", description: "Capture a code snippet", keywords: ["code", "codeblock", "snippet", "pre", "```"], command: (e) => void e.chain().focus().toggleCodeBlock().run() },
    { id: "divider", label: "Divider", description: "Visually divide blocks", keywords: ["hr", "divider", "separator", "line", "---"], command: (e) => void e.chain().focus().setHorizontalRule().run() },
    { id: "table", label: "Table", description: "Insert a table", keywords: ["table", "grid", "spreadsheet", "columns", "rows"], command: (e) => void e.chain().focus().insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run() },
    { id: "image", label: "Image", description: "Insert an image from your computer", keywords: ["image", "picture", "photo", "img", "media"], command: insertImage },
  ];
}

/** All commands for an empty query; otherwise those whose label or a keyword contains it. */
export function filterSlashCommands<C extends Pick<SlashCommand, "label" | "keywords">>(commands: C[], query: string): C[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return commands;
  return commands.filter((c) => c.label.toLowerCase().includes(needle) || c.keywords.some((keyword) => keyword.includes(needle)));
}

/** "/" opens the menu at the start of the document or a block, or after white space. */
export function slashMenuMayOpen(state: EditorState): boolean {
  const { selection } = state;
  if (!selection.empty) return false;
  const { $from } = selection;
  if ($from.pos <= 1) return true;
  const before = $from.parent.textBetween(0, $from.parentOffset, undefined, "\uFFFC");
  const last = before.at(-1);
  return last === undefined || /\s/.test(last);
}

/** The query typed since the menu opened, without the "/", or null when the caret left it. */
export function slashQuery(state: EditorState, queryStart: number): string | null {
  const caret = state.selection.from;
  if (caret < queryStart) return null;
  const typed = state.doc.textBetween(queryStart, caret, "\n", "\n");
  return typed.startsWith("/") ? typed.slice(1) : typed;
}
