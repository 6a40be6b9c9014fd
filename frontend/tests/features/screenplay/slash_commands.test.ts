// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { Editor, type JSONContent } from "@tiptap/core";
import { filterSlashCommands } from "../../../src/features/editor/aids/slash_commands";
import { screenplayExtensions } from "../../../src/features/screenplay/screenplay_extensions";
import { SCREENPLAY_SLASH_COMMANDS, slashMenuAllowed } from "../../../src/features/screenplay/slash_commands";
import { block } from "./screenplay_schema";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function scriptEditor(blocks: JSONContent[]): Promise<Editor> {
  return new Promise((resolve) => {
    const made: Editor = new Editor({
      element: document.createElement("div"),
      extensions: screenplayExtensions(),
      content: { type: "doc", content: blocks },
      onCreate: () => resolve(made),
    });
  });
}

function run(id: string, target: Editor): void {
  const command = SCREENPLAY_SLASH_COMMANDS.find((c) => c.id === id);
  if (command === undefined) throw new Error(`no command ${id}`);
  void command.command(target, "p1");
}

describe("screenplay slash commands", () => {
  it("are listed in their order", () => {
    expect(SCREENPLAY_SLASH_COMMANDS.map((c) => c.label)).toEqual(["Scene Heading", "Action", "Character", "Dialogue", "Parenthetical", "Transition", "Section", "Synopsis", "Title Page"]);
  });

  it.each<[string, string[]]>([
    ["int", ["Scene Heading"]],
    ["speaker", ["Character"]],
    ["dialog", ["Dialogue"]],
    ["description", ["Action", "Synopsis"]],
    ["FADE", ["Transition"]],
    ["cover", ["Title Page"]],
    ["heading", ["Scene Heading"]],
  ])("query %j lists %j", (query, labels) => {
    expect(filterSlashCommands(SCREENPLAY_SLASH_COMMANDS, query).map((c) => c.label)).toEqual(labels);
  });

  // Each command turns the action holding the caret into its block, keeping the text.
  it.each<[string, string, Record<string, unknown>]>([
    ["scene-heading", "sceneHeading", {}],
    ["action", "action", {}],
    ["character", "characterName", {}],
    ["dialogue", "dialogue", {}],
    ["parenthetical", "parenthetical", {}],
    ["transition", "transition", {}],
    ["section", "section", { level: 1 }],
    ["synopsis", "synopsis", {}],
  ])("%s makes a %s", async (id, type, attrs) => {
    editor = await scriptEditor([block("dialogue", "Hello."), block("action", "words")]);
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    run(id, editor);
    const changed = editor.state.doc.child(1);
    expect([changed.type.name, changed.textContent]).toEqual([type, "words"]);
    expect(changed.attrs).toMatchObject(attrs);
    expect(editor.state.doc.child(0).type.name).toBe("dialogue");
  });

  it("title-page inserts the title page fields and the section after them", async () => {
    editor = await scriptEditor([block("action")]);
    editor.commands.setTextSelection(1);
    run("title-page", editor);
    const kinds: string[] = [];
    editor.state.doc.forEach((node) => kinds.push(node.type.name === "titlePage" ? `titlePage:${String(node.attrs.field)}` : node.type.name));
    expect(kinds.slice(0, 7)).toEqual(["titlePage:title", "titlePage:credit", "titlePage:author", "titlePage:source", "titlePage:draftDate", "titlePage:contact", "section"]);
  });

  it.each<[string, JSONContent, boolean]>([
    ["an action", block("action", "x"), true],
    ["a scene heading", block("sceneHeading", "INT. ROOM"), true],
    ["a title page field", block("titlePage", "My Film", { field: "title" }), false],
  ])("the menu may open in %s: %s", async (_name, start, allowed) => {
    editor = await scriptEditor([start]);
    editor.commands.setTextSelection(2);
    expect(slashMenuAllowed(editor)).toBe(allowed);
  });
});
