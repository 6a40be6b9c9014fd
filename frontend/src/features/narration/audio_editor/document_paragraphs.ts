// The narratable paragraphs of a document: the top-level paragraphs that carry an id and
// some text. Paragraphs inside lists, quotes or headings are not narrated one by one.
export interface DocumentParagraph {
  id: string;
  text: string;
}

type Node = { type?: unknown; text?: unknown; attrs?: { id?: unknown }; content?: unknown };

function isNode(value: unknown): value is Node {
  return typeof value === "object" && value !== null;
}

function nodeText(node: Node): string {
  const own = typeof node.text === "string" ? node.text : "";
  const children = Array.isArray(node.content) ? node.content.filter(isNode).map(nodeText).join("") : "";
  return own + children;
}

/** A snapshot that is missing, unreadable or without a content list gives no paragraphs. */
export function documentParagraphs(tiptapJson: string | null): DocumentParagraph[] {
  if (tiptapJson === null) return [];
  let doc: unknown;
  try {
    doc = JSON.parse(tiptapJson);
  } catch {
    return [];
  }
  if (!isNode(doc) || !Array.isArray(doc.content)) return [];
  const paragraphs: DocumentParagraph[] = [];
  for (const node of doc.content) {
    if (!isNode(node) || node.type !== "paragraph" || typeof node.attrs?.id !== "string") continue;
    const text = nodeText(node);
    if (text.trim() !== "") paragraphs.push({ id: node.attrs.id, text });
  }
  return paragraphs;
}
