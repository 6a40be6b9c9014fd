// @vitest-environment happy-dom
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { type Editor, elementFromString } from "@tiptap/core";
import { DOMParser } from "@tiptap/pm/model";
import { editorHtmlReader, setLoadedContent } from "../../../src/features/editor/load_document";
import type { JsonNode } from "../../../src/features/editor/markdown/editor_json";
import { markdownToHtml } from "../../../src/features/editor/markdown/markdown_to_html";
import { markdownToJson } from "../../../src/features/editor/markdown/markdown_to_json";
import { headlessEditor } from "./headless_editor";

let editor: Editor;
beforeAll(async () => {
  editor = await headlessEditor("");
});
afterAll(() => editor.destroy());

// Paragraph ids are drawn afresh at each load; everything else must be the same.
function withoutIds(node: JsonNode): JsonNode {
  const { attrs, content, ...rest } = node;
  const kept = attrs === undefined ? undefined : Object.fromEntries(Object.entries(attrs).filter(([name]) => name !== "id"));
  return {
    ...rest,
    ...(kept === undefined || Object.keys(kept).length === 0 ? {} : { attrs: kept }),
    ...(content === undefined ? {} : { content: content.map(withoutIds) }),
  };
}

function loaded(markdown: string, kind: "html" | "markdown"): JsonNode {
  setLoadedContent(editor, kind === "html" ? { kind, html: markdownToHtml(markdown) } : { kind, markdown });
  return withoutIds(editor.getJSON() as JsonNode);
}

// The same two readings without the editor's view, for many texts.
function read(markdown: string, kind: "html" | "markdown"): JsonNode {
  const { schema } = editor;
  const doc =
    kind === "html" ? DOMParser.fromSchema(schema).parse(elementFromString(markdownToHtml(markdown))) : schema.nodeFromJSON(markdownToJson(markdown, editorHtmlReader(schema)));
  return withoutIds(doc.toJSON() as JsonNode);
}

const CHAPTER_PARAGRAPH = "Paragraph 7. The rain had not stopped since the ferry left, and **Mara** counted the lights on the far shore.";

// A small random source that repeats across runs.
function seeded(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const LINE_STARTS = ["", "", "", "# ", "### ", "- ", "* ", "- [x] ", "- [ ] ", "1. ", "> ", "```", "---", "| a | b |\n|---|---|\n| "];
const PIECES = [
  "word", "Mara", " ", "  ", "\t", "\r", "\u00a0", "*", "**", "_", "__", "~~", "`", "==", "[", "](", ")", "![", "(x.png)",
  "&", "& ", "&amp;", "&lt;", "&gt;", "&copy", "&ltimes;", "&#39;", "<", ">", "<b>", "|", "\\|", "\u0000", "é", "x",
];

function randomMarkdown(random: () => number): string {
  const pick = <T,>(items: readonly T[]) => items[Math.floor(random() * items.length)] as T;
  const lines: string[] = [];
  for (let line = 0, count = 1 + Math.floor(random() * 4); line < count; line += 1) {
    let text = pick(LINE_STARTS);
    for (let piece = 0, length = Math.floor(random() * 9); piece < length; piece += 1) text += pick(PIECES);
    lines.push(text);
    if (random() < 0.3) lines.push("");
  }
  return lines.join(random() < 0.2 ? "\r\n" : "\n");
}

describe("markdownToJson", () => {
  it.each<[string, string]>([
    ["empty text", ""],
    ["blank lines only", "\n  \n"],
    ["paragraphs, headings, levels above 3", "one\ntwo\n\n# A\n#### Deep\n#tag"],
    ["rules and a rule that is a list", "---\n___\n* * *\n*****"],
    ["lists of each kind, and a change of kind", "- a\n* b\n1. c\n- [x] done\n- [ ] todo\n\n- d"],
    ["quotes", "> a\n>b\n> "],
    ["code blocks, escaped and unterminated", "```js\n<b> & \"q\" 'a'\n\n# not a heading\n```\n```\n\n```\n```\n\n\n```\n```\nx"],
    ["a table with missing and extra cells", "| A | **B** | C |\n|---|:-:|--:|\n| 1 | 2 |\n| x | y | z | w |\nafter"],
    ["markup escaped, references read", "<script>x</script> &amp; &copy; Tom & Jerry &lt;b&gt;"],
    ["inline formats", "**b** __b__ *i* _i_ ~~s~~ `c` ==m== **a *b* c** **a __b__ c** `**x**` **a `b` c**"],
    ["spaces collapsed across marks", "  lead  **bold  ** tail  \t*x*  "],
    ["a lone carriage return between marks", "**a**\r**b** and *c*\r  *d*"],
    ["markup that overlaps", "_a **b_ c** ~~d `e~~ f`"],
    ["an image and a link", "![alt](a.png) [text](https://x.org) [**b**](q)"],
    ["the chapter of the long-document journey", `## Part 1\n\n${CHAPTER_PARAGRAPH}\n\n${CHAPTER_PARAGRAPH}`],
  ])("%s: the document the HTML reading makes", (_name, markdown) => {
    expect(loaded(markdown, "markdown")).toEqual(loaded(markdown, "html"));
  });

  it("reads 3,000 random markdown texts into the document the HTML reading makes", () => {
    const random = seeded(75);
    for (let round = 0; round < 3000; round += 1) {
      const markdown = randomMarkdown(random);
      expect({ markdown, document: read(markdown, "markdown") }).toEqual({ markdown, document: read(markdown, "html") });
    }
  });

  it("reads formatting without HTML and hands only the blocks that need it to the HTML reader", () => {
    const reader = vi.fn(() => [{ type: "paragraph" }]);
    markdownToJson(`## Part 1\n\n${CHAPTER_PARAGRAPH}\n\n- *one*\n\n| a |\n|---|\n| ~~b~~ \`c\` |\n\n${"plain line\n".repeat(500)}`, reader);
    expect(reader).not.toHaveBeenCalled();
    markdownToJson(`${CHAPTER_PARAGRAPH}\n\nSee [the map](map.md).\n\n> Fish &amp; chips\n\n==Mara==\n\n${CHAPTER_PARAGRAPH}`, reader);
    expect(reader.mock.calls).toEqual([['<p>See <a href="map.md">the map</a>.</p>'], ["<blockquote><p>Fish &amp; chips</p></blockquote>"], ["<p><mark>Mara</mark></p>"]]);
  });
});
