// Keys typed at the end of a long document, with the X keyboard, and a click on another
// document in the tree with the X mouse a quarter of a second after the last key, in the real
// application window under Xvfb: once the document's view has closed, every character typed is
// in the document on disk, in a 2 MB chapter and in a 1 MB screenplay, both with their editor
// form beside them as the editor writes it.
//   node keys_kept_e2e.mjs <program> <artefact folder>
import { readFileSync } from "node:fs";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { inOneWindow, signInNewUser } from "./window_session.mjs";
import { AGENT_KINDS, onApplicationWindow, openFromTree, sentences, treeRow } from "./agent_documents.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-keys-kept-");

const PHRASE = " and the lamps went out one by one";

const DOCUMENTS = [
  { name: "a 2 MB chapter", path: "Chapter.md", ...AGENT_KINDS.chapter, lines: sentences(2 * 1024 * 1024, AGENT_KINDS.chapter.word) },
  { name: "a 1 MB screenplay", path: "Scene.fountain", ...AGENT_KINDS.screenplay, lines: sentences(1024 * 1024, AGENT_KINDS.screenplay.word) },
];

// A person's typing at the end of the document and, a quarter of a second after the last key,
// their click at the window point (x, y), with the X server's keyboard and mouse.
async function typeThenClick(text, x, y) {
  const xdotool = onApplicationWindow(harness.env);
  xdotool("windowfocus", "--sync", "%1", "key", "ctrl+End");
  xdotool("windowfocus", "--sync", "%1", "type", "--delay", "25", text);
  await sleep(250);
  xdotool("mousemove", "--window", "%1", String(x), String(y), "click", "1");
}

// The characters of the phrase the file's last block ends with, counted from the phrase's start.
function keptOf(file, lastLine) {
  const last = readFileSync(file, "utf8").trimEnd().split("\n").at(-1);
  if (!last.startsWith(lastLine)) return 0;
  const typed = last.slice(lastLine.length);
  let kept = 0;
  while (kept < typed.length && typed[kept] === PHRASE[kept]) kept += 1;
  return kept;
}

async function keysKept(session, project, document) {
  const { ok: file } = await session.invoke("get_project_file_path", { projectId: project.id, filePath: document.path });
  const written = document.write(document.lines);
  assert.ok((await session.invoke("save_file_with_dual_format", { projectId: project.id, filePath: document.path, ...written })).ok, `${document.path} written`);
  const before = readFileSync(file, "utf8");
  assert.equal(before, written.markdownContent);

  await openFromTree(session, document.path, document);
  await session.click(document.lastBlock);
  const [x, y] = await session.run(`const box = document.querySelector(arguments[0]).getBoundingClientRect(); arguments[1]([Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)])`, [treeRow("Notes.md")]);
  const started = Date.now();
  await typeThenClick(PHRASE, x, y);
  await until("the other document", () => session.run(`arguments[1](document.querySelector("[data-file-path]")?.dataset.filePath === arguments[0])`, [`Notes.md`]), { timeoutMs: 60000 });
  // The closed view's save, and any save after it, have landed once the file stays as it is.
  await until("the closed view's save", () => readFileSync(file, "utf8") !== before, { timeoutMs: 30000 });
  let settled = readFileSync(file, "utf8");
  for (;;) {
    await sleep(3000);
    const now = readFileSync(file, "utf8");
    if (now === settled) break;
    settled = now;
  }
  const kept = keptOf(file, document.lines.at(-1));
  console.log(`${document.name}: kept ${kept} of ${PHRASE.length} characters typed just before the switch; the other document was shown ${Date.now() - started} ms after the first key`);
  assert.equal(kept, PHRASE.length, `${document.name} lost keys typed before the switch`);
  assert.ok(settled === `${document.lines.join(document.separator)}${PHRASE}\n`, `${document.name} on disk is not its text with the phrase at its end`);
  assert.deepEqual(await session.toasts(), []);
  await session.shoot(`keys-kept-${document.path}.png`);
}

async function journey(session) {
  assert.equal(PHRASE.length, 34);
  const user = await signInNewUser(session);
  const { ok: project } = await session.invoke("create_project", { name: "Night Harbour", userId: user.id });
  for (const name of ["Chapter.md", "Notes.md", "Scene.fountain"]) {
    assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok, name);
  }
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  for (const document of DOCUMENTS) await keysKept(session, project, document);
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "keys-kept", journey);
  console.log("e2e keys kept: all checks passed");
}, { name: "keys kept journey", timeoutMs: 280000 });
