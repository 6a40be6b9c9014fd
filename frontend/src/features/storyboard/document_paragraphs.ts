// The paragraphs a storyboard anchors to: the top-level paragraphs of a document's
// editor JSON that carry an id and some text.
import { getFileContentWithJson, type Result } from "../../bindings/commands";

export interface ParagraphEntry {
  id: string;
  text: string;
}

export const NO_EDITOR_JSON = "Chapter has no editor JSON yet. Open it in the editor first.";

type JsonNode = { type?: unknown; text?: unknown; attrs?: unknown; content?: unknown };

const isObject = (value: unknown): value is JsonNode => typeof value === "object" && value !== null && !Array.isArray(value);

function textOf(node: JsonNode): string {
  let text = typeof node.text === "string" ? node.text : "";
  if (Array.isArray(node.content)) for (const child of node.content) if (isObject(child)) text += textOf(child);
  return text;
}

/** Unreadable JSON has no paragraphs; blank ones and ones without an id are skipped. */
export function paragraphsFromEditorJson(json: string): ParagraphEntry[] {
  let doc: unknown;
  try {
    doc = JSON.parse(json);
  } catch {
    return [];
  }
  if (!isObject(doc) || !Array.isArray(doc.content)) return [];
  const entries: ParagraphEntry[] = [];
  for (const node of doc.content) {
    if (!isObject(node) || node.type !== "paragraph" || !isObject(node.attrs)) continue;
    const id = (node.attrs as { id?: unknown }).id;
    if (typeof id !== "string") continue;
    const text = textOf(node);
    if (text.trim() !== "") entries.push({ id, text });
  }
  return entries;
}

/** A document's paragraphs; one without editor JSON is an error the picker shows. */
export async function readDocumentParagraphs(projectId: string, filePath: string): Promise<Result<ParagraphEntry[]>> {
  const result = await getFileContentWithJson(projectId, filePath);
  if (result.status === "error") return result;
  const json = result.data.json_content;
  if (!result.data.has_json || json === null) return { status: "error", error: NO_EDITOR_JSON };
  return { status: "ok", data: paragraphsFromEditorJson(json) };
}
