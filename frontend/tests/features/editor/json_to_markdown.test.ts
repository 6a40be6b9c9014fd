import { describe, expect, it } from "vitest";
import type { JsonNode } from "../../../src/features/editor/markdown/editor_json";
import { jsonToMarkdown } from "../../../src/features/editor/markdown/json_to_markdown";

const text = (value: string, ...marks: JsonNode["marks"] & object): JsonNode => ({ type: "text", text: value, marks });
const p = (...content: JsonNode[]): JsonNode => ({ type: "paragraph", content });
const doc = (...content: JsonNode[]): JsonNode => ({ type: "doc", content });
const item = (...content: JsonNode[]): JsonNode => ({ type: "listItem", content });
const image = (attrs: Record<string, unknown>): JsonNode => ({ type: "image", attrs });
const cell = (type: string, value: string): JsonNode => ({ type, content: value === "" ? [p()] : [p(text(value))] });

describe("jsonToMarkdown", () => {
  it.each<[string, JsonNode, string]>([
    ["one empty paragraph", doc(p()), "\n"],
    ["heading then paragraph", doc({ type: "heading", attrs: { level: 1 }, content: [text("Title")] }, p(text("Body"))), "# Title\n\nBody\n"],
    ["heading without level", doc({ type: "heading", content: [text("T")] }), "# T\n"],
    ["two paragraphs and an empty one between", doc(p(text("A")), p(), p(text("B"))), "A\n\nB\n"],
    ["marks in list order: bold inside a link", doc(p(text("x", { type: "bold" }, { type: "link", attrs: { href: "url" } }))), "[**x**](url)\n"],
    ["link inside bold", doc(p(text("x", { type: "link", attrs: { href: "url" } }, { type: "bold" }))), "**[x](url)**\n"],
    [
      "every mark; colour dropped; link without href",
      doc(p(text("i", { type: "italic" }), text("s", { type: "strike" }), text("c", { type: "code" }), text("u", { type: "underline" }), text("h", { type: "highlight", attrs: { color: "#fef3c7" } }), text("t", { type: "textStyle", attrs: { color: "red" } }), text("l", { type: "link" }))),
      "*i*~~s~~`c`<u>u</u>==h==t[l]()\n",
    ],
    ["hard break", doc(p(text("a"), { type: "hardBreak" }, text("b"))), "a\nb\n"],
    ["rule", doc(p(text("a")), { type: "horizontalRule" }, p(text("b"))), "a\n---\n\nb\n"],
    ["code block with language", doc({ type: "codeBlock", attrs: { language: "js" }, content: [text("let x;")] }), "```js\nlet x;\n```\n"],
    ["code block without language", doc({ type: "codeBlock", content: [text("x")] }), "```\nx\n```\n"],
    ["blockquote", doc({ type: "blockquote", content: [p(text("one")), p(text("two"))] }), "> one\n> two\n>\n"],
    ["bullet list", doc({ type: "bulletList", content: [item(p(text("a"))), item(p(text("b")))] }), "- a\n- b\n"],
    [
      "nested bullet list indented one space per level",
      doc({ type: "bulletList", content: [item(p(text("a")), { type: "bulletList", content: [item(p(text("b")), { type: "bulletList", content: [item(p(text("c")))] })] })] }),
      "- a\n - b\n  - c\n",
    ],
    ["ordered list counts from 1", doc({ type: "orderedList", content: [item(p(text("a"))), item(p(text("b")))] }), "1. a\n2. b\n"],
    [
      "ordered list nested in a bullet item",
      doc({ type: "bulletList", content: [item(p(text("a")), { type: "orderedList", content: [item(p(text("x"))), item(p(text("y")))] })] }),
      "- a\n 1. x\n 2. y\n",
    ],
    [
      "task list",
      doc({ type: "taskList", content: [{ type: "taskItem", attrs: { checked: true }, content: [p(text("done"))] }, { type: "taskItem", attrs: { checked: false }, content: [p(text("todo"))] }] }),
      "- [x] done\n- [ ] todo\n",
    ],
    ["image without size, left", doc(image({ src: "assets/images/a.png", alt: "A", align: "left" })), "![A](assets/images/a.png)\n"],
    ["image with only centre alignment", doc(image({ src: "s.png", alt: "A", align: "center" })), '<img src="s.png" alt="A" data-align="center" />\n'],
    ["image with a size", doc(image({ src: "s.png", alt: null, width: 320, height: 200 })), '<img src="s.png" alt="" width="320" height="200" />\n'],
    ["image without src", doc(image({})), "![]()\n"],
    [
      "asset URL turned back into the project path",
      doc(image({ src: "asset://localhost/%2Fhome%2Fada%2FProjects%2FRoad%2Fassets%2Fimages%2Fmy%20map.png?v=2", alt: "map" })),
      "![map](assets/images/my map.png)\n",
    ],
    ["asset URL of the localhost form", doc(image({ src: "http://asset.localhost/%2Fp%2Fassets%2Fimages%2Fb.jpg#x", alt: "" })), "![](assets/images/b.jpg)\n"],
    ["asset URL outside the images folder stays", doc(image({ src: "asset://localhost/%2Ftmp%2Fc.png", alt: "" })), "![](asset://localhost/%2Ftmp%2Fc.png)\n"],
    [
      "table: separator after the first row, empty cell as a space, line feeds as spaces",
      doc({
        type: "table",
        content: [
          { type: "tableRow", content: [cell("tableHeader", "Name"), cell("tableHeader", "Role")] },
          { type: "tableRow", content: [cell("tableCell", "Ada"), cell("tableCell", "")] },
          { type: "tableRow", content: [{ type: "tableCell", content: [p(text("two")), p(text("lines"))] }, cell("tableCell", "x")] },
        ],
      }),
      "| Name | Role |\n| --- | --- |\n| Ada |   |\n| two lines | x |\n",
    ],
    ["unknown node: its children", doc({ type: "mystery", content: [p(text("inside"))] }), "inside\n"],
  ])("%s", (_name, input, expected) => {
    expect(jsonToMarkdown(input)).toBe(expected);
  });
});
