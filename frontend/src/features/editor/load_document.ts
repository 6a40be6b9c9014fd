// Loading a document into the editor: its JSON when it parses, else its markdown or
// HTML; set as a whole, with no undo entry and no save.
import { type Editor, elementFromString } from "@tiptap/core";
import { DOMParser, type Schema } from "@tiptap/pm/model";
import { resolveImageSources } from "./image_sources";
import { isHtmlSource } from "./initial_content";
import type { JsonNode } from "./markdown/editor_json";
import { type HtmlBlockReader, markdownToJson } from "./markdown/markdown_to_json";

export type Loadable = { kind: "json"; json: JsonNode } | { kind: "html"; html: string } | { kind: "markdown"; markdown: string };

export function documentToLoad(jsonContent: string | undefined, content: string | undefined, filePath: string | undefined): Loadable {
  if (jsonContent !== undefined && jsonContent !== "") {
    try {
      return { kind: "json", json: JSON.parse(jsonContent) as JsonNode };
    } catch {
      console.error(`[TiptapEditor] Failed to parse JSON content, falling back to HTML: path=${filePath ?? ""}`);
    }
  }
  const source = content ?? "";
  return isHtmlSource(source) ? { kind: "html", html: source } : { kind: "markdown", markdown: source };
}

/** The document to set: JSON with its images pointing at this machine's files. */
export async function resolvedContent(loadable: Loadable, projectId: string | undefined): Promise<Loadable> {
  if (loadable.kind !== "json" || projectId === undefined) return loadable;
  try {
    return { kind: "json", json: await resolveImageSources(loadable.json, projectId) };
  } catch (error) {
    console.error("Failed to process image paths:", error);
    return loadable;
  }
}

/** The editor's own HTML reading, for the markdown blocks only it reads as the editor would. */
export function editorHtmlReader(schema: Schema): HtmlBlockReader {
  const parser = DOMParser.fromSchema(schema);
  return (html) => (parser.parse(elementFromString(html)).content.toJSON() as JsonNode[] | null) ?? [];
}

/** Replaces the whole document; ids are repaired in the same step, which is no edit either. */
export function setLoadedContent(editor: Editor, loadable: Loadable): void {
  const content =
    loadable.kind === "json" ? loadable.json : loadable.kind === "html" ? loadable.html : markdownToJson(loadable.markdown, editorHtmlReader(editor.schema));
  editor
    .chain()
    .setMeta("addToHistory", false)
    .setContent(content as Parameters<Editor["commands"]["setContent"]>[0], { emitUpdate: false })
    .run();
}
