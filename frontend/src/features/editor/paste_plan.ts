// How a paste is taken: large and markdown-like pastes are converted by us on the next
// frame (the large ones behind an overlay); the rest go the editor's default way.
import { cleanPastedHtml, plainTextToHtml } from "./markdown/paste_html";
import { hasPipeTable } from "./markdown/markdown_blocks";
import { markdownToHtml } from "./markdown/markdown_to_html";

export const LARGE_PASTE_CHARS = 50000;

export interface PastePlan {
  /** False: let the editor paste (its HTML is cleaned on the way in). */
  takeOver: boolean;
  /** Show "Processing large paste..." while converting. */
  overlay: boolean;
}

export function isMarkdownLike(text: string): boolean {
  return text.includes("\n\n") || hasPipeTable(text);
}

export function planPaste(plain: string, html: string): PastePlan {
  const large = plain.length + html.length > LARGE_PASTE_CHARS;
  return { takeOver: large || isMarkdownLike(plain), overlay: large };
}

/** The HTML a taken-over paste inserts. */
export function pastedContentHtml(plain: string, html: string): string {
  if (isMarkdownLike(plain)) return markdownToHtml(plain);
  if (html !== "") return cleanPastedHtml(html);
  return plainTextToHtml(plain);
}
