// The block commands "/" offers in a screenplay, in the order the menu lists them.
import type { Editor } from "@tiptap/core";
import type { SlashCommand } from "../editor/aids/slash_commands";

export const SCREENPLAY_SLASH_COMMANDS: SlashCommand[] = [
  { id: "scene-heading", label: "Scene Heading", description: "INT./EXT. Location - Time", keywords: ["scene", "slug", "int", "ext", "heading"], command: (e) => void e.chain().focus().setSceneHeading().run() },
  { id: "action", label: "Action", description: "Scene description", keywords: ["action", "description", "text"], command: (e) => void e.chain().focus().setAction().run() },
  { id: "character", label: "Character", description: "Character name (dialogue follows)", keywords: ["character", "char", "name", "speaker"], command: (e) => void e.chain().focus().setCharacterName().run() },
  { id: "dialogue", label: "Dialogue", description: "Character dialogue", keywords: ["dialogue", "dialog", "line", "speech"], command: (e) => void e.chain().focus().setDialogue().run() },
  { id: "parenthetical", label: "Parenthetical", description: "Direction within dialogue", keywords: ["paren", "parenthetical", "wryly", "direction"], command: (e) => void e.chain().focus().setParenthetical().run() },
  { id: "transition", label: "Transition", description: "CUT TO:, DISSOLVE TO:, etc.", keywords: ["transition", "cut", "dissolve", "fade"], command: (e) => void e.chain().focus().setTransition().run() },
  { id: "section", label: "Section", description: "Act or section header (structural)", keywords: ["section", "act", "header", "structure"], command: (e) => void e.chain().focus().setSection({ level: 1 }).run() },
  { id: "synopsis", label: "Synopsis", description: "Scene summary note (not printed)", keywords: ["synopsis", "summary", "note", "description"], command: (e) => void e.chain().focus().setSynopsis().run() },
  { id: "title-page", label: "Title Page", description: "Insert title page fields", keywords: ["title", "titlepage", "cover", "credits"], command: (e) => void e.chain().focus().insertTitlePage().run() },
];

/** The title page's fields are written as they are: no menu opens inside them. */
export function slashMenuAllowed(editor: Editor): boolean {
  return editor.state.selection.$from.parent.type.name !== "titlePage";
}
