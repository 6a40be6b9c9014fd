// Enter and Tab in a screenplay: Enter opens the element that usually follows, Tab
// changes the kind of an empty block. Plain editor commands, so tests run them on a
// bare editor state.
import type { Node as PmNode, Schema } from "@tiptap/pm/model";
import { TextSelection, type Command, type Transaction } from "@tiptap/pm/state";
import { NEXT_ON_ENTER, TAB_CYCLE, TITLE_PAGE_FIELDS, type BlockKind } from "./block_kinds";

// Inline content of plain text: line feeds become hard breaks, marks are left behind.
function plainInline(schema: Schema, text: string): PmNode[] {
  const nodes: PmNode[] = [];
  text.split("\n").forEach((line, index) => {
    if (index > 0) nodes.push(schema.nodes.hardBreak!.create());
    if (line !== "") nodes.push(schema.text(line));
  });
  return nodes;
}

// Inserts an empty block of `kind` after the block holding the caret and puts the caret in it.
function openAfter(tr: Transaction, kind: BlockKind, attrs: Record<string, unknown> | null = null): void {
  const after = tr.selection.$from.after();
  tr.insert(after, tr.doc.type.schema.nodes[kind]!.create(attrs));
  tr.setSelection(TextSelection.create(tr.doc, after + 1));
}

function nextTitleField(field: unknown): string {
  const index = TITLE_PAGE_FIELDS.indexOf(field as (typeof TITLE_PAGE_FIELDS)[number]);
  return index < 0 ? "contact" : TITLE_PAGE_FIELDS[index + 1] ?? "contact";
}

function enterInAction(tr: Transaction): void {
  const { $from } = tr.selection;
  const block = $from.parent;
  if (block.content.size === 0) {
    tr.setNodeMarkup($from.before(), tr.doc.type.schema.nodes.characterName);
    return;
  }
  const offset = $from.parentOffset;
  if (offset >= block.content.size) {
    openAfter(tr, "action");
    return;
  }
  const schema = tr.doc.type.schema;
  const before = block.textBetween(0, offset, "\n", "\n");
  const after = block.textBetween(offset, block.content.size, "\n", "\n");
  const start = $from.before();
  const pieces = [schema.nodes.action!.create(null, plainInline(schema, before)), schema.nodes.action!.create(null, plainInline(schema, after))];
  tr.replaceWith(start, start + block.nodeSize, pieces);
  tr.setSelection(TextSelection.create(tr.doc, start + pieces[0]!.nodeSize + 1));
}

function enterInTitlePage(tr: Transaction): void {
  const { $from } = tr.selection;
  const block = $from.parent;
  if (block.attrs.field !== "contact") {
    openAfter(tr, "titlePage", { field: nextTitleField(block.attrs.field) });
    return;
  }
  if (block.content.size === 0) {
    openAfter(tr, "section", { level: 1 });
    return;
  }
  // An empty last line ends the contact block and with it the title page.
  const atEnd = $from.parentOffset === block.content.size;
  if (atEnd && $from.nodeBefore?.type.name === "hardBreak") {
    tr.delete($from.pos - 1, $from.pos);
    openAfter(tr, "section", { level: 1 });
    return;
  }
  tr.replaceSelectionWith(tr.doc.type.schema.nodes.hardBreak!.create(), false);
}

/** Enter in any screenplay block; other blocks are left to the editor. */
export const enterCommand: Command = (state, dispatch) => {
  const tr = state.tr;
  if (!tr.selection.empty) tr.deleteSelection();
  const kind = tr.selection.$from.parent.type.name as BlockKind;
  const next = NEXT_ON_ENTER[kind];
  if (next !== undefined) openAfter(tr, next, next === "section" ? { level: 1 } : null);
  else if (kind === "action") enterInAction(tr);
  else if (kind === "titlePage") enterInTitlePage(tr);
  else return false;
  dispatch?.(tr.scrollIntoView());
  return true;
};

/** Tab (+1) or Shift-Tab (-1): an empty block in the cycle changes kind; the key is always used up. */
export function tabCommand(step: 1 | -1): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    const block = $from.parent;
    const index = TAB_CYCLE.indexOf(block.type.name as BlockKind);
    if (block.content.size !== 0 || index < 0 || $from.depth === 0) return true;
    const next = TAB_CYCLE[(index + step + TAB_CYCLE.length) % TAB_CYCLE.length]!;
    dispatch?.(state.tr.setNodeMarkup($from.before(), state.schema.nodes[next]));
    return true;
  };
}
