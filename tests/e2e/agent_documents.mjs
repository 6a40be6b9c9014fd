// What the journeys that type into long documents share: documents written as an agent writes
// them (the text and the editor form beside it), their rows in the project tree, their open with
// a click on the row, and the X server's keyboard and mouse on the application window.
import { execFileSync } from "node:child_process";

import { until } from "./webdriver_harness.mjs";

const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
export const treeRow = (path) => `${TREE} [role="treeitem"][data-path="${path}"] button`;

// Sentences of about 500 characters, numbered so that no two are alike, up to `bytes` in all.
export function sentences(bytes, word) {
  const lines = [];
  for (let n = 1, size = 0; size < bytes; n += 1) {
    const line = `${word} ${n} ` + "begins quietly and goes on along the harbour wall past the sleeping boats, ".repeat(6).trim();
    lines.push(line);
    size += line.length + 1;
  }
  return lines;
}

const paragraphId = (n) => `p_${n.toString(36).padStart(8, "0")}`;

// The two editors' documents: where each shows its text, and the text and editor form an agent
// writes for the given lines, the text being the lines joined by `separator`.
export const AGENT_KINDS = {
  chapter: {
    editor: ".editor-content",
    lastBlock: ".editor-content > p:last-of-type",
    overlay: ".editor-overlay",
    word: "Paragraph",
    separator: "\n",
    write: (lines) => ({
      jsonContent: JSON.stringify({ type: "doc", content: lines.map((text, n) => ({ type: "paragraph", attrs: { id: paragraphId(n) }, content: [{ type: "text", text }] })) }),
      markdownContent: `${lines.join("\n")}\n`,
    }),
  },
  screenplay: {
    editor: ".screenplay-page",
    lastBlock: ".screenplay-page > div:last-of-type",
    overlay: ".script-editor__overlay",
    word: "Action",
    separator: "\n\n",
    write: (lines) => ({
      jsonContent: JSON.stringify({ type: "doc", content: lines.map((text) => ({ type: "action", content: [{ type: "text", text }] })) }),
      markdownContent: `${lines.join("\n\n")}\n`,
    }),
  },
};

// Runs xdotool on the application window shown on the harness's display: `%1` names it.
export const onApplicationWindow = (env) => (...args) =>
  execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--classname", "tolvane-studio", ...args], { env, timeout: 60000 });

// Waits for the tree, which may still be drawing, to show the document's row.
export const rowShown = (session, path) =>
  until(`the row of ${path}`, () => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [treeRow(path)]));

// Clicks the document's row in the tree and waits for its editor with the whole text in it.
export async function openFromTree(session, path, { editor, overlay }) {
  await rowShown(session, path);
  await session.click(treeRow(path));
  await until(`the editor of ${path}`, () => session.run(`arguments[3](document.querySelector("[data-file-path]")?.dataset.filePath === arguments[0] && !!document.querySelector(arguments[1]) && !document.querySelector(arguments[2]))`, [path, editor, overlay]), { timeoutMs: 60000 });
}
