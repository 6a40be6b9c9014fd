// The interface's Fountain tokenizer. Its line rules are the native parser's, so both
// sides agree on what every line is; on top it reads what the editor has blocks for:
// centered text, lyrics, the two-space line that keeps a speech together, dual
// dialogue as a pair, and the lines of one paragraph as one token.
import { isBlank, readsAsCharacter, readsAsSceneHeading, readsAsTransition, trimSpace } from "./fountain_text";

export interface TitleToken {
  key: string;
  text: string;
}

export type TextKind = "action" | "dialogue" | "parenthetical" | "transition" | "synopsis" | "note" | "centered" | "lyrics" | "character";

export type FountainToken =
  | { kind: TextKind; text: string }
  | { kind: "scene_heading"; text: string; sceneNumber: string | null }
  | { kind: "section"; text: string; depth: number }
  | { kind: "dialogue_begin"; dual: "left" | "right" | null }
  | { kind: "page_break" | "spaces" | "dialogue_end" | "dual_dialogue_begin" | "dual_dialogue_end" };

export interface FountainTokens {
  titlePage: TitleToken[];
  tokens: FountainToken[];
}

const TITLE_PAGE_KEYS = ["title", "credit", "author", "authors", "source", "draft date", "contact", "copyright", "notes", "revision"];

function splitLines(text: string): string[] {
  if (text === "") return [];
  const lines = text.split("\n").map((line) => (line.endsWith("\r") ? line.slice(0, -1) : line));
  if (text.endsWith("\n")) lines.pop();
  return lines;
}

/** A first line of the file that opens a title page instead of the body. */
export function opensTitlePage(line: string): boolean {
  const colon = line.indexOf(":");
  return colon >= 0 && TITLE_PAGE_KEYS.includes(trimSpace(line.slice(0, colon)).toLowerCase());
}

function sceneHeading(line: string): FountainToken {
  const last = line.lastIndexOf("#");
  const secondLast = last <= 0 ? -1 : line.lastIndexOf("#", last - 1);
  if (secondLast < 0) return { kind: "scene_heading", text: line, sceneNumber: null };
  const number = line.slice(secondLast + 1, last);
  return { kind: "scene_heading", text: trimSpace(line.slice(0, secondLast)), sceneNumber: number === "" ? null : number };
}

// Lines that end a speech; inside one, any other line is its dialogue or a parenthetical.
const ENDS_SPEECH: ReadonlySet<FountainToken["kind"]> = new Set(["page_break", "synopsis", "section", "note"]);

/**
 * What a non-blank line outside a speech reads as: `afterBlank` when a blank line or the
 * start of the body is above it, `next` the line under it. A cue is a "character" token
 * with its name as written, a final "^" included.
 */
export function readLine(raw: string, afterBlank: boolean, next: string | undefined): FountainToken {
  const trimmed = trimSpace(raw);
  if (trimmed.length > 2 && /^=+$/.test(trimmed)) return { kind: "page_break" };
  if (raw.startsWith("=") && !raw.startsWith("===")) return { kind: "synopsis", text: trimSpace(raw.slice(1)) };
  if (raw.startsWith("#")) {
    const depth = Math.min(/^#+/.exec(raw)![0].length, 6);
    return { kind: "section", text: trimSpace(raw.slice(depth)), depth };
  }
  if (trimmed.startsWith("[[") && trimmed.endsWith("]]")) return { kind: "note", text: trimmed.slice(2, -2) };
  if (trimmed.startsWith(">") && trimmed.endsWith("<") && trimmed.length > 1) return { kind: "centered", text: trimSpace(trimmed.slice(1, -1)) };
  if (/^~\S/u.test(trimmed)) return { kind: "lyrics", text: trimmed.slice(1) };
  const rest = raw.slice(1);
  if (raw.startsWith(".") && rest !== "" && !rest.startsWith(".")) return sceneHeading(trimSpace(rest));
  if (raw.startsWith("@")) return { kind: "character", text: trimSpace(rest) };
  if (raw.startsWith(">") && !raw.endsWith("<")) return { kind: "transition", text: trimSpace(rest) };
  if (raw.startsWith("!")) return { kind: "action", text: rest };
  if (afterBlank && readsAsSceneHeading(trimmed)) return sceneHeading(trimmed);
  if (afterBlank && readsAsTransition(trimmed)) return { kind: "transition", text: trimmed };
  if (afterBlank && readsAsCharacter(trimmed) && next !== undefined && !isBlank(next)) return { kind: "character", text: trimmed };
  return { kind: "action", text: raw };
}

// Lines of one paragraph that join into one token.
const JOINED: ReadonlySet<FountainToken["kind"]> = new Set(["action", "dialogue", "centered", "lyrics"]);

class Tokenizer {
  readonly tokens: FountainToken[] = [];
  #inDialogue = false;
  #afterBlank = true;
  #lastBegin = -1;
  #closesPair = false;

  constructor(private readonly lines: string[]) {}

  line(index: number): void {
    const raw = this.lines[index]!;
    // Two spaces alone keep a speech going across an empty line.
    if (this.#inDialogue && raw === "  ") {
      this.#push({ kind: "dialogue", text: "" });
      return;
    }
    if (isBlank(raw)) {
      this.#endDialogue();
      this.tokens.push({ kind: "spaces" });
      this.#afterBlank = true;
      return;
    }
    const token = readLine(raw, this.#afterBlank, this.lines[index + 1]);
    this.#afterBlank = false;
    if (this.#inDialogue && !ENDS_SPEECH.has(token.kind)) {
      const trimmed = trimSpace(raw);
      const paren = trimmed.startsWith("(") && trimmed.endsWith(")");
      this.#push(paren ? { kind: "parenthetical", text: trimmed } : { kind: "dialogue", text: trimmed });
      return;
    }
    if (token.kind === "character") this.#cue(token.text);
    else this.#normal(token);
  }

  finish(): void {
    this.#endDialogue();
  }

  #cue(name: string): void {
    const dual = name.endsWith("^");
    const text = dual ? trimSpace(name.slice(0, -1)) : name;
    if (dual && this.#lastBegin >= 0) {
      this.tokens[this.#lastBegin] = { kind: "dialogue_begin", dual: "left" };
      this.tokens.splice(this.#lastBegin, 0, { kind: "dual_dialogue_begin" });
      this.#closesPair = true;
    }
    // The second speech of a pair pairs with nothing after it.
    this.#lastBegin = dual ? -1 : this.tokens.length;
    this.tokens.push({ kind: "dialogue_begin", dual: dual ? "right" : null }, { kind: "character", text });
    this.#inDialogue = true;
  }

  #endDialogue(): void {
    if (!this.#inDialogue) return;
    this.tokens.push({ kind: "dialogue_end" });
    if (this.#closesPair) this.tokens.push({ kind: "dual_dialogue_end" });
    this.#closesPair = false;
    this.#inDialogue = false;
  }

  #normal(token: FountainToken): void {
    this.#endDialogue();
    // Only a speech straight after another pairs with it as dual dialogue.
    if (token.kind !== "spaces") this.#lastBegin = -1;
    this.#push(token);
  }

  // Joins a line to the token before it when both belong to one paragraph.
  #push(token: FountainToken): void {
    const previous = this.tokens.at(-1);
    if (previous !== undefined && previous.kind === token.kind && JOINED.has(token.kind) && "text" in previous && "text" in token) {
      previous.text += `\n${token.text}`;
      return;
    }
    this.tokens.push(token);
  }
}

export function tokenizeFountain(text: string): FountainTokens {
  const lines = splitLines(text);
  const titlePage: TitleToken[] = [];
  let index = 0;
  if (lines.length > 0 && opensTitlePage(lines[0]!)) {
    for (; index < lines.length; index += 1) {
      const line = lines[index]!;
      if (isBlank(line)) {
        index += 1;
        break;
      }
      const colon = line.indexOf(":");
      if (colon >= 0) titlePage.push({ key: trimSpace(line.slice(0, colon)), text: trimSpace(line.slice(colon + 1)) });
      else titlePage.at(-1)!.text += `\n${trimSpace(line)}`;
    }
  }
  const tokenizer = new Tokenizer(lines);
  for (; index < lines.length; index += 1) tokenizer.line(index);
  tokenizer.finish();
  return { titlePage, tokens: tokenizer.tokens };
}
