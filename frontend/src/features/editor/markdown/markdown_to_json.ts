// A markdown document read straight into the editor's JSON: the document the editor's HTML
// reading makes of markdownToHtml's output, without building that HTML and its elements for
// the whole text (at a million characters they cost the page more than the document itself).
// A block whose inline markup only an HTML reader settles (links, images, character
// references, markup that overlaps, a highlight, whose colour the reader takes from the
// element's style) is read as HTML by the caller's reader.
import type { JsonMark, JsonNode } from "./editor_json";
import { type MarkdownBlock, markdownBlocks } from "./markdown_blocks";
import { blockToHtml, inlineToHtml } from "./markdown_to_html";

/** Reads the HTML of one block into the nodes the editor makes of it. */
export type HtmlBlockReader = (html: string) => JsonNode[];

const MARK_OF_TAG: Record<string, string> = { strong: "bold", em: "italic", s: "strike", code: "code" };

// What inlineToHtml writes: the formatting tags read here, and "&lt;"/"&gt;" for the text's
// own angle brackets; and the characters the HTML parser itself rewrites (NUL, a carriage return).
const INLINE_TOKEN = /<(\/?)(strong|em|s|code)>|&lt;|&gt;|[<&\u0000\r]/g;
const REWRITTEN_BY_PARSER = /[\u0000\r]/;
// An "&" the HTML reader may take as the start of a character reference.
const REFERENCE_START = /^&[A-Za-z0-9#]/;
// The HTML parser's whitespace, which the editor's reading collapses to one space.
const COLLAPSIBLE = /[ \t\r\n\u000c]+/g;
const TRAILING_WHITESPACE = /[ \t\r\n\u000c]+$/;
// Text the editor kit drops from HTML before reading it.
const DROPPED_WHITESPACE = /^(\n\s\s|\n)$/;

class NeedsHtml extends Error {}

/**
 * The text nodes of one block's inline markdown, read as the editor reads its HTML: runs of
 * whitespace become one space, none at the block's start or end, and none after a space.
 */
function inlineNodes(markdown: string): JsonNode[] {
  const html = inlineToHtml(markdown);
  const nodes: JsonNode[] = [];
  const open: string[] = [];
  let pending = "";

  const addText = (raw: string) => {
    if (raw === "") return;
    let text = raw.replace(COLLAPSIBLE, " ");
    const before = nodes.at(-1);
    if (text.startsWith(" ") && (before === undefined || before.text?.endsWith(" "))) text = text.slice(1);
    if (text === "") return;
    const names = [...new Set(open)];
    // Code takes no other mark; which one the editor keeps depends on the nesting.
    if (names.includes("code") && names.length > 1) throw new NeedsHtml();
    const marks: JsonMark[] = names.map((type) => ({ type }));
    if (before !== undefined && sameMarks(before.marks ?? [], marks)) before.text += text;
    else nodes.push(marks.length === 0 ? { type: "text", text } : { type: "text", text, marks });
  };

  let last = 0;
  for (const token of html.matchAll(INLINE_TOKEN)) {
    const at = token.index;
    pending += html.slice(last, at);
    last = at + token[0].length;
    if (token[0] === "&lt;" || token[0] === "&gt;") {
      pending += token[0] === "&lt;" ? "<" : ">";
      continue;
    }
    if (token[0] === "&" && !REFERENCE_START.test(html.slice(at, at + 2))) {
      pending += "&";
      continue;
    }
    const tag = token[2];
    if (tag === undefined) throw new NeedsHtml();
    addText(pending);
    pending = "";
    const mark = MARK_OF_TAG[tag] ?? "";
    if (token[1] === "") open.push(mark);
    else if (open.at(-1) === mark) open.pop();
    else throw new NeedsHtml();
  }
  addText(pending + html.slice(last));
  if (open.length > 0) throw new NeedsHtml();

  const end = nodes.at(-1);
  if (end?.text !== undefined) {
    end.text = end.text.replace(TRAILING_WHITESPACE, "");
    if (end.text === "") nodes.pop();
  }
  return nodes;
}

function sameMarks(a: JsonMark[], b: JsonMark[]): boolean {
  return a.length === b.length && a.every((mark, index) => mark.type === b[index]?.type);
}

const withContent = (node: JsonNode, content: JsonNode[]): JsonNode => (content.length === 0 ? node : { ...node, content });

const paragraph = (markdown: string): JsonNode => withContent({ type: "paragraph" }, inlineNodes(markdown));

function codeBlock(text: string): JsonNode {
  if (REWRITTEN_BY_PARSER.test(text)) throw new NeedsHtml();
  return withContent({ type: "codeBlock" }, text === "" || DROPPED_WHITESPACE.test(text) ? [] : [{ type: "text", text }]);
}

const LIST_NODES = { ul: ["bulletList", "listItem"], ol: ["orderedList", "listItem"], task: ["taskList", "taskItem"] } as const;

function blockNode(block: MarkdownBlock): JsonNode {
  switch (block.kind) {
    case "rule":
      return { type: "horizontalRule" };
    case "heading":
      return withContent({ type: "heading", attrs: { level: block.level } }, inlineNodes(block.text));
    case "paragraph":
      return paragraph(block.text);
    case "quote":
      return { type: "blockquote", content: [paragraph(block.text)] };
    case "code":
      return codeBlock(block.text);
    case "list": {
      const [list, item] = LIST_NODES[block.list];
      const attrs = (checked: boolean) => (block.list === "task" ? { attrs: { checked } } : {});
      return { type: list, content: block.items.map(({ text, checked }) => ({ type: item, ...attrs(checked), content: [paragraph(text)] })) };
    }
    case "table": {
      const row = (cells: string[], type: string): JsonNode => ({ type: "tableRow", content: cells.map((cell) => ({ type, content: [paragraph(cell)] })) });
      return { type: "table", content: [row(block.header, "tableHeader"), ...block.rows.map((cells) => row(cells, "tableCell"))] };
    }
  }
}

export function markdownToJson(text: string, readHtml: HtmlBlockReader): JsonNode {
  const blocks = markdownBlocks(text);
  const content = blocks.flatMap((block) => {
    try {
      return [blockNode(block)];
    } catch (error) {
      if (!(error instanceof NeedsHtml)) throw error;
      return readHtml(blockToHtml(block));
    }
  });
  return { type: "doc", content: content.length === 0 ? [{ type: "paragraph" }] : content };
}
