// Loading a document into the editor: its JSON when it parses, else its markdown or
// HTML; set as a whole, with no undo entry and no save.
import type { Editor } from "@tiptap/core";
import { resolveImageSources } from "./image_sources";
import { contentToHtml } from "./initial_content";
import type { JsonNode } from "./markdown/editor_json";

export type Loadable = { kind: "json"; json: JsonNode } | { kind: "html"; html: string };

export function documentToLoad(jsonContent: string | undefined, content: string | undefined, filePath: string | undefined): Loadable {
  if (jsonContent !== undefined && jsonContent !== "") {
    try {
      return { kind: "json", json: JSON.parse(jsonContent) as JsonNode };
    } catch {
      console.error(`[TiptapEditor] Failed to parse JSON content, falling back to HTML: path=${filePath ?? ""}`);
    }
  }
  return { kind: "html", html: contentToHtml(content ?? "") };
}

/** The content to set: JSON with its images pointing at this machine's files. */
export async function resolvedContent(loadable: Loadable, projectId: string | undefined): Promise<JsonNode | string> {
  if (loadable.kind === "html") return loadable.html;
  if (projectId === undefined) return loadable.json;
  try {
    return await resolveImageSources(loadable.json, projectId);
  } catch (error) {
    console.error("Failed to process image paths:", error);
    return loadable.json;
  }
}

/** Replaces the whole document; ids are repaired in the same step, which is no edit either. */
export function setLoadedContent(editor: Editor, content: JsonNode | string): void {
  editor
    .chain()
    .setMeta("addToHistory", false)
    .setContent(content as Parameters<Editor["commands"]["setContent"]>[0], { emitUpdate: false })
    .run();
}
