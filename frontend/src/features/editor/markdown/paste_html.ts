// What pasted content becomes before the editor's parser reads it. The fragment is
// parsed into an inert document, so nothing in it runs or loads.
import { normalizeTypography } from "./typography";

const BLANK_LINES = /\r?\n[ \t]*\r?\n\s*/;

function paragraphsOf(text: string): string[] {
  return text.split(BLANK_LINES).map((part) => part.replace(/\r?\n/g, " "));
}

/** A "pre" without code is laid-out prose (a web page's poem, a mail): it becomes paragraphs. */
export function cleanPastedHtml(html: string): string {
  const document = new DOMParser().parseFromString(html, "text/html");
  for (const pre of [...document.body.querySelectorAll("pre")]) {
    if (pre.querySelector("code") !== null) continue;
    const paragraphs = paragraphsOf(pre.textContent ?? "").map((part) => {
      const p = document.createElement("p");
      p.textContent = normalizeTypography(part.trim()) || " ";
      return p;
    });
    pre.replaceWith(...paragraphs);
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    node.nodeValue = normalizeTypography(node.nodeValue ?? "");
  }
  return document.body.innerHTML;
}

/** Plain text as paragraphs: one per run of blank lines, line feeds inside as spaces. */
export function plainTextToHtml(text: string): string {
  const escaped = normalizeTypography(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  return paragraphsOf(escaped)
    .map((part) => `<p>${part}</p>`)
    .join("");
}
