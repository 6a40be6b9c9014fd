// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import { documentToLoad, resolvedContent, setLoadedContent } from "../../../src/features/editor/load_document";
import type { JsonNode } from "../../../src/features/editor/markdown/editor_json";
import { jsonToMarkdown } from "../../../src/features/editor/markdown/json_to_markdown";
import { installFakeIpc } from "../../support/fake_ipc";
import { headlessEditor, paragraphIds, PARAGRAPH_ID } from "./headless_editor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
  vi.restoreAllMocks();
});

describe("documentToLoad", () => {
  it.each<[string, string | undefined, string | undefined, unknown]>([
    ["JSON wins over the markdown", '{"type":"doc","content":[]}', "# ignored", { kind: "json", json: { type: "doc", content: [] } }],
    ["markdown without JSON", undefined, "# Title\n\nBody", { kind: "markdown", markdown: "# Title\n\nBody" }],
    ["HTML is taken as it is", "", "  <p>Already <b>HTML</b></p>", { kind: "html", html: "  <p>Already <b>HTML</b></p>" }],
    ["a leading HTML comment means markdown", undefined, "<!-- note -->\n**bold**", { kind: "markdown", markdown: "<!-- note -->\n**bold**" }],
    ["blank text is read as markdown", undefined, " \n ", { kind: "markdown", markdown: " \n " }],
  ])("%s", (_name, json, content, expected) => {
    expect(documentToLoad(json, content, "a.md")).toEqual(expected);
  });

  it("JSON that does not parse falls back to the markdown and says so", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(documentToLoad("{not json", "plain", "Chapter.md")).toEqual({ kind: "markdown", markdown: "plain" });
    expect(error).toHaveBeenCalledWith("[TiptapEditor] Failed to parse JSON content, falling back to HTML: path=Chapter.md");
  });
});

describe("loading into the editor", () => {
  it("repairs a duplicated id without an undo step and without a save", async () => {
    let updates = 0;
    editor = await headlessEditor("", {}, () => (updates += 1));
    const doc: JsonNode = {
      type: "doc",
      content: [
        { type: "paragraph", attrs: { id: "p_AAAAAAAA" }, content: [{ type: "text", text: "one" }] },
        { type: "paragraph", attrs: { id: "p_AAAAAAAA" }, content: [{ type: "text", text: "two" }] },
        { type: "paragraph", content: [{ type: "text", text: "three" }] },
      ],
    };
    setLoadedContent(editor, { kind: "json", json: doc });
    const ids = paragraphIds(editor);
    expect(ids[0]).toBe("p_AAAAAAAA");
    expect(ids.slice(1).every((id) => id !== null && PARAGRAPH_ID.test(id) && id !== "p_AAAAAAAA")).toBe(true);
    expect(new Set(ids).size).toBe(3);
    expect(updates).toBe(0);
    expect(editor.can().undo()).toBe(false);
  });

  it("an image stored by project path shows through the asset URL and saves as the same path", async () => {
    const ipc = installFakeIpc().answer("get_project_file_path", (args) => `/home/ada/Projects/Road/${String(args.filePath)}`);
    const stored: JsonNode = { type: "doc", content: [{ type: "image", attrs: { src: "assets/images/map 1.png", alt: "Map", align: "left" } }] };
    const content = await resolvedContent({ kind: "json", json: stored }, "p1");
    editor = await headlessEditor("");
    setLoadedContent(editor, content);
    const shown = editor.state.doc.child(0).attrs.src as string;
    expect(shown).toBe(`asset://localhost/${encodeURIComponent("/home/ada/Projects/Road/assets/images/map 1.png")}`);
    expect(ipc.calls).toEqual([{ name: "get_project_file_path", args: { projectId: "p1", filePath: "assets/images/map 1.png" } }]);
    expect(jsonToMarkdown(editor.getJSON() as JsonNode)).toBe("![Map](assets/images/map 1.png)\n");
  });

  it.each<[string, string, string, string]>([
    ["an asset URL from another machine is looked up again", "asset://localhost/%2Fold%2Fplace%2Fassets%2Fimages%2Fa.png", "assets/images/a.png", `asset://localhost/${encodeURIComponent("/new/assets/images/a.png")}`],
    ["an outside image stays", "https://example.org/a.png", "", "https://example.org/a.png"],
    ["an asset URL outside the images folder stays", "asset://localhost/%2Ftmp%2Fa.png", "", "asset://localhost/%2Ftmp%2Fa.png"],
  ])("%s", async (_name, src, lookedUp, shown) => {
    const ipc = installFakeIpc().answer("get_project_file_path", (args) => `/new/${String(args.filePath)}`);
    const content = await resolvedContent({ kind: "json", json: { type: "doc", content: [{ type: "image", attrs: { src } }] } }, "p1");
    expect(content.kind === "json" && content.json.content?.[0]?.attrs?.src).toBe(shown);
    expect(ipc.calls.map((call) => call.args.filePath)).toEqual(lookedUp === "" ? [] : [lookedUp]);
  });

  it("an image whose path cannot be found keeps its stored source", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeIpc().answer("get_project_file_path", () => {
      throw "File not found";
    });
    const content = await resolvedContent({ kind: "json", json: { type: "doc", content: [{ type: "image", attrs: { src: "assets/images/gone.png" } }] } }, "p1");
    expect(content.kind === "json" && content.json.content?.[0]?.attrs?.src).toBe("assets/images/gone.png");
    expect(console.error).toHaveBeenCalledWith('Failed to convert image path "assets/images/gone.png":', expect.any(Error));
  });
});
