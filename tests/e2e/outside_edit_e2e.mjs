// A document that another program changes on disk, in the real application window under
// Xvfb: saved by the editor, rewritten straight into its markdown file, then opened (and
// later re-opened after switching files); the editor shows the new text with the unchanged
// paragraph under its old id, and typing on keeps the other program's words on disk; a
// change made while the chapter is open is shown at once when nothing is unsaved, and written
// over, with a word to the writer, when something is; a screenplay follows its file alike. A
// change shown while the caret is in the document leaves the writer where they were: keys
// typed next, with no click, land at the caret, also after a paragraph above it grew or
// shrank, and the page stays scrolled where it was.
//   node outside_edit_e2e.mjs <program> <artefact folder>
import { execFileSync } from "node:child_process";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-outside-");

const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
const EDITOR = ".editor-content";
const END = "\uE010";
const ENTER = "\uE007";
const PAGE = ".screenplay-page";

// A person's typing, sent by the X server to whatever has the focus in the window.
function typeOnKeyboard(text) {
  execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--classname", "tolvane-studio", "windowfocus", "--sync", "%1", "type", "--delay", "40", text], { env: harness.env, timeout: 20000 });
}

// Another program appends `line` to `file`; answers once the page shows it, with the time that took.
async function appendedAndShown(session, file, line, shownIn) {
  const started = performance.now();
  appendFileSync(file, line);
  const shown = line.trim().split("\n").at(-1);
  await until(`the page to show "${shown}"`, () => session.run(`arguments[2]([...document.querySelectorAll(arguments[0])].some((block) => block.textContent === arguments[1]))`, [shownIn, shown]), { timeoutMs: 5000, pollMs: 20 });
  return performance.now() - started;
}

async function journey(session) {
  const { run, invoke, text, toasts, click, type, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  for (const name of ["Chapter 1.md", "Notes.md", "Scene.fountain"]) {
    assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok, name);
  }
  const { ok: chapterFile } = await invoke("get_project_file_path", { projectId: project.id, filePath: "Chapter 1.md" });
  const onDisk = () => readFileSync(chapterFile, "utf8");
  const paragraphs = () => run(`arguments[1]([...document.querySelectorAll(arguments[0] + " > p")].map((p) => [p.dataset.paragraphId ?? null, p.textContent]))`, [EDITOR]);
  const saved = () => until("the save", async () => (await run(`arguments[0](document.querySelector(".document-view__footer")?.dataset.saveState)`)) === "saved", { timeoutMs: 10000 });
  const open = async (path) => {
    const row = `${TREE} [role="treeitem"][data-path="${path}"] button`;
    await until(`the row of ${path}`, () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [row]));
    await click(row);
    await until(`the editor of ${path}`, () =>
      run(`const view = document.querySelector(".document-view"); arguments[2](view?.dataset.filePath === arguments[0] && !!view.querySelector(arguments[1]) && !view.querySelector(".editor-overlay"))`, [path, EDITOR]),
    );
  };
  const typeAtEndOf = async (nth, keys) => {
    await click(`${EDITOR} > p:${nth === "last" ? "last-of-type" : `nth-of-type(${nth})`}`);
    await type(EDITOR, END + keys);
  };

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);

  // The editor writes the chapter: two paragraphs, saved with their ids.
  await open("Chapter 1.md");
  await click(EDITOR);
  await type(EDITOR, "The harbour was quiet.\uE007The boats slept.");
  await saved();
  assert.equal(onDisk(), "The harbour was quiet.\nThe boats slept.\n");
  const [[keptId], [replacedId]] = await paragraphs();
  assert.match(keptId, /^p_/);

  // Another program rewrites the second line while another file is open.
  await open("Notes.md");
  writeFileSync(chapterFile, "The harbour was quiet.\n\nA storm came in from the west.\n");
  await open("Chapter 1.md");
  const opened = await paragraphs();
  assert.deepEqual(opened.map(([, line]) => line), ["The harbour was quiet.", "A storm came in from the west."]);
  assert.equal(opened[0][0], keptId, "the unchanged paragraph keeps its id");
  assert.notEqual(opened[1][0], replacedId);
  await shoot("outside-edit-opened.png");

  // Typing on keeps the other program's words.
  await typeAtEndOf(2, " It rained.");
  await saved();
  assert.equal(onDisk(), "The harbour was quiet.\nA storm came in from the west. It rained.\n");

  // Changed again while the chapter is open: switching away and back shows the new text.
  await open("Notes.md");
  writeFileSync(chapterFile, "The harbour was quiet.\n\nA storm came in from the west. It rained.\n\nBy morning the sea was calm.\n");
  await open("Chapter 1.md");
  assert.deepEqual((await paragraphs()).map(([, line]) => line), ["The harbour was quiet.", "A storm came in from the west. It rained.", "By morning the sea was calm."]);
  await typeAtEndOf(3, " Gulls returned.");
  await saved();
  assert.equal(onDisk(), "The harbour was quiet.\nA storm came in from the west. It rained.\nBy morning the sea was calm. Gulls returned.\n");
  await shoot("outside-edit-reopened.png");

  // Changed while the chapter stays open with nothing unsaved: the view takes the other
  // program's text, and typing on keeps it.
  appendFileSync(chapterFile, "Third external line.\n");
  await sleep(2000);
  assert.match((await paragraphs()).map(([, line]) => line).join("\n"), /Gulls returned\.\s*Third external line\.$/);
  await typeAtEndOf("last", " More.");
  await until("the save", () => onDisk().includes("More."), { timeoutMs: 5000 });
  assert.match(onDisk(), /Gulls returned\.\s+Third external line\. More\.\n$/);
  assert.deepEqual(await toasts(), []);
  await shoot("outside-edit-while-open.png");

  // Changed while the writer has unsaved edits: their edits win at once, as over an agent's
  // change, and a toast says so.
  const beforeTide = onDisk();
  await typeAtEndOf("last", " Tide out.");
  appendFileSync(chapterFile, "Fourth external line.\n");
  const told = "Another program changed Chapter 1.md while you had unsaved edits. Your edits were kept and replaced that change.";
  await until("the toast", async () => (await toasts()).some((shown) => shown.includes(told)));
  await until("the kept edits", () => onDisk().includes("Tide out."), { timeoutMs: 10000 });
  assert.equal(onDisk(), beforeTide.replace("More.\n", "More. Tide out.\n"));
  await shoot("outside-edit-kept-edits.png");

  await caretKeptInChapter(session, onDisk, chapterFile);
  await caretKeptThroughChangesAbove(session, onDisk, chapterFile);
  await scriptChangedWhileOpen(session, project);
}

// The chapter, long enough to scroll, is scrolled to its middle with the caret at the end of a
// paragraph there. Another program appends a line; then keys are typed with no click.
async function caretKeptInChapter(session, onDisk, chapterFile) {
  const { run, toasts, click, type, shoot } = session;
  await until("the word about the kept edits to go", async () => (await toasts()).length === 0, { timeoutMs: 15000 });
  const log = Array.from({ length: 60 }, (_, n) => `Log entry ${n + 1}.`);
  await appendedAndShown(session, chapterFile, log.map((line) => `\n${line}\n`).join(""), `${EDITOR} > p`);
  // The element that scrolls the chapter, found from the page each time.
  const scroller = `let scroller = document.querySelector(arguments[0]);
    while (scroller && !(scroller.scrollHeight > scroller.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(scroller).overflowY))) scroller = scroller.parentElement;`;
  const [middle, scrolled] = await run(
    `${scroller}
     scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
     const box = scroller.getBoundingClientRect();
     const shown = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.closest("p");
     const paragraphs = [...document.querySelectorAll(arguments[0] + " > p")];
     arguments[1]([paragraphs.indexOf(shown) + 1, shown?.textContent]);`,
    [EDITOR],
  );
  assert.match(scrolled, /^Log entry \d+\.$/);
  await click(`${EDITOR} > p:nth-of-type(${middle})`);
  await type(EDITOR, END);
  const scrollTop = () => run(`${scroller} arguments[1](scroller.scrollTop)`, [EDITOR]);
  const before = await scrollTop();
  assert.ok(before > 0, "the chapter is scrolled");

  const shownMs = await appendedAndShown(session, chapterFile, "\nA line from outside.\n", `${EDITOR} > p`);
  console.log(`an outside append was shown in the open chapter after ${shownMs.toFixed(0)} ms`);
  typeOnKeyboard(" Calm.");
  await until("the typed words on disk", () => onDisk().includes(`${scrolled} Calm.`), { timeoutMs: 10000 });
  assert.match(onDisk(), /\nA line from outside\.\n$/);
  assert.equal(await scrollTop(), before, "the chapter stays scrolled where it was");
  assert.deepEqual(await toasts(), []);
  await shoot("outside-edit-caret-kept.png");
}

// The caret at the end of a paragraph; another program lengthens a paragraph above it with
// sed, then shortens another: keys typed next, with no click, land where the writer was each time.
async function caretKeptThroughChangesAbove(session, onDisk, chapterFile) {
  const { run, toasts, click, type, shoot } = session;
  const blocks = `${EDITOR} > p`;
  const at = await run(
    `const index = [...document.querySelectorAll(arguments[0])].findIndex((p) => p.textContent === arguments[1]);
     document.querySelectorAll(arguments[0])[index]?.scrollIntoView({ block: "center" });
     arguments[2](index + 1);`,
    [blocks, "Log entry 40."],
  );
  assert.ok(at > 0, "the chapter holds Log entry 40.");
  await click(`${blocks}:nth-of-type(${at})`);
  await type(EDITOR, END);
  let line = "Log entry 40.";
  for (const { edit, shown, typed } of [
    { edit: "s/^Log entry 3\\.$/Log entry 3, four days later./", shown: "Log entry 3, four days later.", typed: " Longer." },
    { edit: "s/^Log entry 5\\.$/Entry 5./", shown: "Entry 5.", typed: " Shorter." },
  ]) {
    execFileSync("sed", ["-i", edit, chapterFile]);
    await until(`the page to show "${shown}"`, () => run(`arguments[2]([...document.querySelectorAll(arguments[0])].some((p) => p.textContent === arguments[1]))`, [blocks, shown]), { timeoutMs: 5000, pollMs: 20 });
    typeOnKeyboard(typed);
    line += typed;
    await until(`"${line}" on disk`, () => onDisk().includes(`\n${line}\n`), { timeoutMs: 10000 });
    assert.ok(onDisk().includes(`\n${shown}\n`), `the other program's "${shown}" is kept`);
  }
  assert.deepEqual(await toasts(), []);
  await shoot("outside-edit-caret-kept-above.png");
}

// A screenplay open and saved while another program appends a scene to it: the page takes the
// scene, and a word typed after it is saved with both outside lines.
async function scriptChangedWhileOpen(session, project) {
  const { run, invoke, toasts, click, type, shoot } = session;
  const { ok: sceneFile } = await invoke("get_project_file_path", { projectId: project.id, filePath: "Scene.fountain" });
  const row = `${TREE} [role="treeitem"][data-path="Scene.fountain"] button`;
  await until("the row of Scene.fountain", () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [row]));
  await click(row);
  await until("the script's page", () => run(`arguments[1](!!document.querySelector(arguments[0]) && !document.querySelector(".script-editor__overlay"))`, [PAGE]));
  // A new script opens on a section: Enter leads from it to a scene heading, then to action.
  await type(PAGE, `ACT ONE${ENTER}INT. HARBOUR - DAY${ENTER}Boats rock.`);
  const saved = "# ACT ONE\n\nINT. HARBOUR - DAY #1#\n\nBoats rock.\n";
  await until("the script's save", () => readFileSync(sceneFile, "utf8") === saved, { timeoutMs: 10000 });

  appendFileSync(sceneFile, "\nINT. HARBOUR OFFICE - NIGHT\n\nAn outside line.\n");
  await sleep(2000);
  await click(`${PAGE} > div:last-of-type`);
  await type(PAGE, `${END} Still.`);
  await until("the save after the outside scene", () => readFileSync(sceneFile, "utf8").includes("Still."), { timeoutMs: 5000 });
  assert.equal(readFileSync(sceneFile, "utf8"), "# ACT ONE\n\nINT. HARBOUR - DAY #1#\n\nBoats rock.\n\nINT. HARBOUR OFFICE - NIGHT #2#\n\nAn outside line. Still.\n");
  assert.deepEqual(await toasts(), []);
  await shoot("outside-edit-script.png");

  // The caret at the end of the first action; another program appends a scene; keys typed with
  // no click go on in that action.
  await click(`${PAGE} > div:nth-of-type(3)`);
  await type(PAGE, END);
  const shownMs = await appendedAndShown(session, sceneFile, "\nEXT. PIER - DUSK\n\nGulls circle.\n", `${PAGE} > div`);
  console.log(`an outside append was shown in the open script after ${shownMs.toFixed(0)} ms`);
  typeOnKeyboard(" Slowly.");
  await until("the typed words in the script", () => readFileSync(sceneFile, "utf8").includes("Slowly."), { timeoutMs: 10000 });
  assert.equal(
    readFileSync(sceneFile, "utf8"),
    "# ACT ONE\n\nINT. HARBOUR - DAY #1#\n\nBoats rock. Slowly.\n\nINT. HARBOUR OFFICE - NIGHT #2#\n\nAn outside line. Still.\n\nEXT. PIER - DUSK #3#\n\nGulls circle.\n",
  );
  assert.deepEqual(await toasts(), []);
  await shoot("outside-edit-script-caret-kept.png");
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "outside-edit", journey);
  console.log("e2e outside edit: all checks passed");
}, { name: "outside edit journey", timeoutMs: 150000 });
