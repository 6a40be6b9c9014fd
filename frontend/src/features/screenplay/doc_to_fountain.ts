// A screenplay document as Fountain text: the text saved in the script file itself,
// written so that the native parser reads every block back as the same element. A line
// that would read as something else gets Fountain's forcing mark for its own kind.
import type { JSONContent } from "@tiptap/core";
import { isBlank, trimSpace } from "./fountain_text";
import { actionTextOf } from "./fountain_to_doc";
import { opensTitlePage, readLine, type FountainToken } from "./fountain_tokens";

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

// Where a line is written: the start of the file, or under a blank line or a text line.
interface Place {
  first: boolean;
  afterBlank: boolean;
  next: string | undefined;
}

// What a line written bare there reads back as; null where it would open a title page.
function bareReading(line: string, place: Place): FountainToken | null {
  if (place.first && opensTitlePage(line)) return null;
  return readLine(line, place.afterBlank, place.next);
}

// Bare when the line reads back as the same text of the same kind, else behind `mark`.
function written(text: string, place: Place, kind: FountainToken["kind"], mark: string): string {
  const reading = bareReading(text, place);
  const same = reading !== null && reading.kind === kind && "text" in reading && reading.text === trimSpace(text);
  return same ? text : `${mark}${text}`;
}

function actionText(text: string, first: boolean): string {
  const lines = text.split("\n");
  return lines
    .map((line, index) => {
      if (isBlank(line)) return line;
      const place = { first: first && index === 0, afterBlank: index === 0 || isBlank(lines[index - 1]!), next: lines[index + 1] };
      const reading = bareReading(line, place);
      return reading !== null && actionTextOf(reading) === line ? line : `!${line}`;
    })
    .join("\n");
}

function sceneHeading(text: string, number: unknown, place: Place): string {
  if (text === "") return "\n";
  const reading = bareReading(text, place);
  const bare = reading?.kind === "scene_heading" && reading.text === trimSpace(text) && reading.sceneNumber === null;
  const heading = bare ? text : `.${text}`;
  return typeof number === "string" && number !== "" ? `\n${heading} #${number}#` : `\n${heading}`;
}

function titleField(field: unknown, text: string): string {
  const name = String(field ?? "title");
  const key = name === "draftDate" ? "Draft date" : name.charAt(0).toUpperCase() + name.slice(1);
  const [first = "", ...more] = text.split("\n");
  return [`${key}: ${first}`, ...more.map((line) => `   ${line}`)].join("\n");
}

// `following` is the text written after the block, `first` when nothing is written before it.
function piece(node: JSONContent, first: boolean, following: string | undefined): string | null {
  const text = blockText(node);
  // Every block but the lines of a speech opens after a blank line.
  const place: Place = { first, afterBlank: true, next: following?.split("\n")[0] };
  switch (node.type) {
    case "sceneHeading":
      return sceneHeading(text, node.attrs?.sceneNumber, place);
    case "action":
      return `\n${actionText(text, first)}`;
    case "characterName":
      return `\n${written(text, place, "character", "@")}`;
    case "dialogue":
      // Two spaces keep an empty line inside the speech instead of ending it.
      return text === "" ? "" : text.replace(/^$/gm, "  ");
    case "parenthetical":
      return text.startsWith("(") ? text : `(${text})`;
    case "transition":
      if (text === "") return "\n";
      return `\n${written(text, place, "transition", "> ")}`;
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
  const nodes = doc.content ?? [];
  // Written from the end, since a cue's reading depends on the line under it.
  const pieces: string[] = [];
  for (let index = nodes.length - 1; index >= 0; index -= 1) {
    const text = piece(nodes[index]!, index === 0, pieces[0]);
    if (text !== null) pieces.unshift(text);
  }
  return `${pieces.join("\n").replace(/^\n+/, "")}\n`;
}
