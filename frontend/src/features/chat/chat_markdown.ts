// A reply rendered as Markdown. The model's text is outside input: the HTML of the shared
// markdown reader is rebuilt from an allow-list of elements, links keep only web
// addresses and no other attribute survives, so a reply can never run or load anything.
import { markdownToHtml } from "../editor/markdown/markdown_to_html";

const ALLOWED = new Set([
  "p", "br", "strong", "em", "s", "code", "pre", "mark", "h1", "h2", "h3", "ul", "ol", "li",
  "blockquote", "hr", "table", "thead", "tbody", "tr", "th", "td", "a", "label", "input", "div",
]);

function copyClean(from: Node, into: Node, document: Document): void {
  for (const child of [...from.childNodes]) {
    if (child.nodeType === child.TEXT_NODE) {
      into.appendChild(document.createTextNode(child.textContent ?? ""));
      continue;
    }
    if (child.nodeType !== child.ELEMENT_NODE) continue;
    const element = child as Element;
    const tag = element.tagName.toLowerCase();
    if (!ALLOWED.has(tag)) {
      // An element we do not keep still gives its text.
      copyClean(element, into, document);
      continue;
    }
    const clean = document.createElement(tag);
    if (tag === "a") {
      const href = element.getAttribute("href") ?? "";
      if (/^https?:\/\//i.test(href)) {
        clean.setAttribute("href", href);
        clean.setAttribute("rel", "noreferrer");
      }
    }
    if (tag === "input") {
      clean.setAttribute("type", "checkbox");
      clean.setAttribute("disabled", "");
      if (element.hasAttribute("checked")) clean.setAttribute("checked", "");
    }
    if (tag === "li" && element.getAttribute("data-type") === "taskItem") clean.setAttribute("class", "chat-task");
    copyClean(element, clean, document);
    into.appendChild(clean);
  }
}

/** Safe HTML of a reply's Markdown (tables, task lists and strikethrough included). */
export function replyHtml(markdown: string): string {
  const parsed = new DOMParser().parseFromString(markdownToHtml(markdown), "text/html");
  const out = parsed.createElement("div");
  copyClean(parsed.body, out, parsed);
  return out.innerHTML;
}
