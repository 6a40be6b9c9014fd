import { describe, expect, it } from "vitest";
import { hasPipeTable, splitCells } from "../../../src/features/editor/markdown/markdown_blocks";
import { markdownToHtml } from "../../../src/features/editor/markdown/markdown_to_html";

describe("markdownToHtml", () => {
  it.each<[string, string, string]>([
    ["empty text", "", "<p></p>"],
    ["blank lines only", "\n  \n", "<p></p>"],
    ["paragraphs, one per line", "one\ntwo\n\nthree", "<p>one</p><p>two</p><p>three</p>"],
    ["levels above 3 become level 3", "# A\n### C\n#### Deep", "<h1>A</h1><h3>C</h3><h3>Deep</h3>"],
    ["a hash without a space is text", "#tag", "<p>#tag</p>"],
    ["rules of three or more of one character", "---\n___\n* * *\n*****", "<hr><hr><ul><li><p><em> </em></p></li></ul><hr>"],
    ["bullet list with either marker", "- a\n* b", "<ul><li><p>a</p></li><li><p>b</p></li></ul>"],
    ["ordered list", "1. a\n2. b", "<ol><li><p>a</p></li><li><p>b</p></li></ol>"],
    ["a change of list kind starts a new list", "- a\n1. b", "<ul><li><p>a</p></li></ul><ol><li><p>b</p></li></ol>"],
    ["a blank line ends a list", "- a\n\n- b", "<ul><li><p>a</p></li></ul><ul><li><p>b</p></li></ul>"],
    [
      "task list",
      "- [x] done\n- [ ] todo",
      '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked></label><div><p>done</p></div></li><li data-type="taskItem" data-checked="false"><label><input type="checkbox"></label><div><p>todo</p></div></li></ul>',
    ],
    ["one quote per line", "> a\n>b", "<blockquote><p>a</p></blockquote><blockquote><p>b</p></blockquote>"],
    ["code block escaped, its language ignored", "```js\n<b> & \"q\" 'a'\n\n# not a heading\n```", "<pre><code>&lt;b&gt; &amp; &quot;q&quot; &#39;a&#39;\n\n# not a heading</code></pre>"],
    ["unterminated code block", "```\nx", "<pre><code>x</code></pre>"],
    ["unterminated empty code block", "```", "<p></p>"],
    [
      "table: missing cells empty, extra cells dropped",
      "| A | B | C |\n|---|:-:|--:|\n| 1 | 2 |\n| x | y | z | w |\nafter",
      "<table><tbody><tr><th>A</th><th>B</th><th>C</th></tr><tr><td>1</td><td>2</td><td></td></tr><tr><td>x</td><td>y</td><td>z</td></tr></tbody></table><p>after</p>",
    ],
    ["table body ends at a blank line", "a|b\n-|-\n\nc|d", "<table><tbody><tr><th>a</th><th>b</th></tr></tbody></table><p>c|d</p>"],
    ["a pipe without a separator row is text", "a | b\nc | d", "<p>a | b</p><p>c | d</p>"],
    ["markup is escaped, entities kept", "<script>x</script> &amp;", "<p>&lt;script&gt;x&lt;/script&gt; &amp;</p>"],
    [
      "inline formats",
      "**b** __b__ *i* _i_ ~~s~~ `c` ==m==",
      "<p><strong>b</strong> <strong>b</strong> <em>i</em> <em>i</em> <s>s</s> <code>c</code> <mark>m</mark></p>",
    ],
    ["shortest match", "**a** and **b**", "<p><strong>a</strong> and <strong>b</strong></p>"],
    ["image and link", "![alt](a.png) [text](https://x.org)", '<p><img src="a.png" alt="alt"> <a href="https://x.org">text</a></p>'],
  ])("%s", (_name, input, expected) => {
    expect(markdownToHtml(input)).toBe(expected);
  });

  it.each<[string, string[]]>([
    ["| a | b |", ["a", "b"]],
    ["a|b", ["a", "b"]],
    ["| a \\| b | c |", ["a | b", "c"]],
    ["|  |", [""]],
  ])("splits %j into cells", (line, cells) => {
    expect(splitCells(line)).toEqual(cells);
  });

  it.each<[string, boolean]>([
    ["a | b\n--|--", true],
    ["intro\n| a |\n| :--- |", true],
    ["a | b\nc | d", false],
    ["a - b\n---", false],
    ["| a |", false],
  ])("hasPipeTable(%j) is %s", (text, expected) => {
    expect(hasPipeTable(text)).toBe(expected);
  });
});
