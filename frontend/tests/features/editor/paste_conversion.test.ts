// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { cleanPastedHtml, plainTextToHtml } from "../../../src/features/editor/markdown/paste_html";
import { normalizeTypography } from "../../../src/features/editor/markdown/typography";
import { LARGE_PASTE_CHARS, pastedContentHtml, planPaste } from "../../../src/features/editor/paste_plan";

describe("normalizeTypography", () => {
  it.each<[string, string]>([
    ["\u2018a\u2019 \u2032", "'a' '"],
    ["\u201Cq\u201D \u2033", '"q" "'],
    ["wait\u2026", "wait..."],
    ["a\u2014b a\u2013b 3\u22122", "a--b a-b 3-2"],
    ["no\u00A0break", "no break"],
    ["in\u00ADvis\u200Bi\u200Cb\u200Dle\uFEFF", "invisible"],
    ["plain 'text' -- stays", "plain 'text' -- stays"],
  ])("%j → %j", (input, expected) => {
    expect(normalizeTypography(input)).toBe(expected);
  });
});

describe("cleanPastedHtml", () => {
  it.each<[string, string, string]>([
    ["a pre of prose becomes paragraphs with straight quotes", "<pre>\u201CHello,\u201D\nshe said.\n\n\n  Then left.\u2026</pre>", '<p>"Hello," she said.</p><p>Then left....</p>'],
    ["an empty part becomes a space", "<pre>a\n\n \n\n</pre>", "<p>a</p><p> </p>"],
    ["a pre with code stays", "<pre><code>x\n\ny</code></pre>", "<pre><code>x\n\ny</code></pre>"],
    ["text everywhere is normalised", "<p>It\u2019s <b>\u201Cbold\u201D</b></p>", "<p>It's <b>\"bold\"</b></p>"],
  ])("%s", (_name, input, expected) => {
    expect(cleanPastedHtml(input)).toBe(expected);
  });

  it("never runs what it parses", () => {
    let ran = false;
    (globalThis as { __pasteRan?: () => void }).__pasteRan = () => (ran = true);
    cleanPastedHtml('<img src="x" onerror="__pasteRan()"><script>__pasteRan()</script>');
    expect(ran).toBe(false);
  });
});

describe("plainTextToHtml", () => {
  it.each<[string, string]>([
    ["one\ntwo", "<p>one two</p>"],
    ["one\n\n\ntwo\r\n\r\nthree", "<p>one</p><p>two</p><p>three</p>"],
    ["<b>&amp;</b> \u201Cq\u201D", "<p>&lt;b&gt;&amp;amp;&lt;/b&gt; \"q\"</p>"],
  ])("%j", (input, expected) => {
    expect(plainTextToHtml(input)).toBe(expected);
  });
});

describe("paste plan", () => {
  const long = "word ".repeat(LARGE_PASTE_CHARS / 5) + "x";
  it.each<[string, string, string, { takeOver: boolean; overlay: boolean }]>([
    ["short plain text goes the default way", "just words", "", { takeOver: false, overlay: false }],
    ["a blank line makes it markdown-like", "a\n\nb", "", { takeOver: true, overlay: false }],
    ["a pipe table makes it markdown-like", "a|b\n-|-", "", { takeOver: true, overlay: false }],
    ["above 50,000 characters together is large", long, "", { takeOver: true, overlay: true }],
    ["the HTML counts towards the length", "short", "<p>" + long + "</p>", { takeOver: true, overlay: true }],
  ])("%s", (_name, plain, html, plan) => {
    expect(planPaste(plain, html)).toEqual(plan);
  });

  it.each<[string, string, string, string]>([
    ["markdown-like text is read as markdown, one paragraph per line", "line one\nline two\n\n# Head", "<p>ignored</p>", "<p>line one</p><p>line two</p><h1>Head</h1>"],
    ["otherwise the HTML, cleaned", "x", "<pre>\u201Cq\u201D</pre>", '<p>"q"</p>'],
    ["otherwise the plain text, line feeds as spaces", "a\nb", "", "<p>a b</p>"],
  ])("%s", (_name, plain, html, expected) => {
    expect(pastedContentHtml(plain, html)).toBe(expected);
  });
});
