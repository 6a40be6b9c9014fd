// A screenplay document as Fountain text: the text saved in the script file itself,
// written so that the native parser reads every block back as the same element.
import type { JSONContent } from "@tiptap/core";
import { readsAsCharacter, readsAsSceneHeading, readsAsTransition, trimSpace } from "./fountain_text";

const MARK_WRAPS: Record<string, (text: string) => string> = {
  bold: (text) => `**${text}**`,
  italic: (text) => `*${text}*`,
  underline: (text) => `_${text}_`,
};

/** A block's text: hard breaks as line feeds, emphasis as Fountain marks in list order. */
export function blockText(node: JSONContent): string {
  return (node.content ?? [])
    .map((child) => {
      if (child.type === "hardBreak") return "\n";
      if (child.type !== "text") return "";
      return (child.marks ?? []).reduce((text, mark) => MARK_WRAPS[mark.type ?? ""]?.(text) ?? text, child.text ?? "");
    })
    .join("");
}

function sceneHeading(text: string, number: unknown): string {
  if (text === "") return "\n";
  const heading = readsAsSceneHeading(trimSpace(text)) ? text : `.${text}`;
  return typeof number === "string" && number !== "" ? `\n${heading} #${number}#` : `\n${heading}`;
}

function titleField(field: unknown, text: string): string {
  const name = String(field ?? "title");
  const key = name === "draftDate" ? "Draft date" : name.charAt(0).toUpperCase() + name.slice(1);
  const [first = "", ...more] = text.split("\n");
  return [`${key}: ${first}`, ...more.map((line) => `   ${line}`)].join("\n");
}

function piece(node: JSONContent): string | null {
  const text = blockText(node);
  switch (node.type) {
    case "sceneHeading":
      return sceneHeading(text, node.attrs?.sceneNumber);
    case "action":
      return `\n${text}`;
    case "characterName":
      return readsAsCharacter(trimSpace(text)) ? `\n${text}` : `\n@${text}`;
    case "dialogue":
      // Two spaces keep an empty line inside the speech instead of ending it.
      return text === "" ? "" : text.replace(/^$/gm, "  ");
    case "parenthetical":
      return text.startsWith("(") ? text : `(${text})`;
    case "transition":
      if (text === "") return "\n";
      return readsAsTransition(trimSpace(text)) ? `\n${text}` : `\n> ${text}`;
    case "section":
      return `\n${"#".repeat(Number(node.attrs?.level ?? 1) || 1)} ${text}`;
    case "synopsis":
      return `\n= ${text}`;
    case "titlePage":
      return titleField(node.attrs?.field, text);
    default:
      return text === "" ? null : `\n${text}`;
  }
}

export function docToFountain(doc: JSONContent): string {
  const pieces = (doc.content ?? []).map(piece).filter((text): text is string => text !== null);
  return `${pieces.join("\n").replace(/^\n+/, "")}\n`;
}
