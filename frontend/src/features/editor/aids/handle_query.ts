// The @handle popup: which handle the text before the caret asks for.
export interface HandleItem {
  value: string;
  label: string;
  description: string;
  filePath: string;
}

export const HANDLE_LOOK_BACK = 50;
export const HANDLE_MATCHES = 10;

/** The query after the last "@" within 50 characters before the caret; null closes the popup. */
export function handleQuery(textBeforeCaret: string): { query: string; offset: number } | null {
  const window = textBeforeCaret.slice(-HANDLE_LOOK_BACK);
  const at = window.lastIndexOf("@");
  if (at < 0) return null;
  const query = window.slice(at + 1);
  if (/\s/.test(query)) return null;
  return { query, offset: textBeforeCaret.length - window.length + at };
}

export function matchHandles(items: HandleItem[], query: string): HandleItem[] {
  const needle = query.toLowerCase();
  const matching = needle === "" ? items : items.filter((item) => item.value.toLowerCase().includes(needle));
  return matching.slice(0, HANDLE_MATCHES);
}

/** Typing the whole handle and choosing it goes to its file; otherwise the handle is inserted. */
export function handleChoice(item: HandleItem, query: string, canNavigate: boolean): { kind: "navigate" } | { kind: "insert"; text: string } {
  if (canNavigate && query.toLowerCase() === item.value.toLowerCase()) return { kind: "navigate" };
  return { kind: "insert", text: `@${item.value} ` };
}
