// Fountain text into a screenplay document, for a script that has no editor form yet.
import type { JSONContent } from "@tiptap/core";
import { tokenizeFountain, type FountainToken } from "./fountain_tokens";

const FIELD_NAMES: Record<string, string> = { authors: "author", draft_date: "draftDate", draftdate: "draftDate", revisions: "revision" };

/** Inline content of a text: its lines with hard breaks between them. */
export function inlineText(text: string): JSONContent[] {
  const content: JSONContent[] = [];
  text.split("\n").forEach((line, index) => {
    if (index > 0) content.push({ type: "hardBreak" });
    if (line !== "") content.push({ type: "text", text: line });
  });
  return text === "" ? [] : content;
}

function block(type: string, text: string, attrs?: Record<string, unknown>): JSONContent {
  return { type, ...(attrs === undefined ? {} : { attrs }), content: inlineText(text) };
}

function eachLine(text: string, wrap: (line: string) => string): string {
  return text
    .split("\n")
    .map((line) => wrap(line))
    .join("\n");
}

/** The text of the action block a token becomes, or null for a token of another block. */
export function actionTextOf(token: FountainToken): string | null {
  switch (token.kind) {
    case "action":
      return token.text;
    case "note":
      return `[[${token.text}]]`;
    case "page_break":
      return "===";
    case "centered":
      return eachLine(token.text, (line) => `> ${line} <`);
    case "lyrics":
      // Lyrics inside a speech are read as its dialogue, so these stand on their own.
      return eachLine(token.text, (line) => `~${line}`);
    default:
      return null;
  }
}

export function fountainToDoc(text: string): JSONContent {
  const { titlePage, tokens } = tokenizeFountain(text);
  const content: JSONContent[] = titlePage.map(({ key, text: value }) => {
    const name = key.toLowerCase().replace(/\s+/g, "_");
    return block("titlePage", value, { field: FIELD_NAMES[name] ?? name });
  });
  let secondOfPair = false;
  const add = (piece: JSONContent) => content.push(piece);
  for (const token of tokens) {
    const action = actionTextOf(token);
    if (action !== null) {
      add(block("action", action));
      continue;
    }
    switch (token.kind) {
      case "scene_heading":
        add(block("sceneHeading", token.text, { sceneNumber: token.sceneNumber }));
        break;
      case "dialogue":
      case "parenthetical":
      case "transition":
      case "synopsis":
        add(block(token.kind, token.text));
        break;
      case "character":
        add(block("characterName", secondOfPair ? `${token.text} ^` : token.text));
        secondOfPair = false;
        break;
      case "section":
        add(block("section", token.text, { level: token.depth }));
        break;
      case "dialogue_begin":
        secondOfPair = token.dual === "right";
        break;
      case "dialogue_end":
        secondOfPair = false;
        break;
      case "dual_dialogue_begin":
      case "dual_dialogue_end":
      case "spaces":
        break;
    }
  }
  return { type: "doc", content: content.length === 0 ? [{ type: "action", content: [] }] : content };
}
