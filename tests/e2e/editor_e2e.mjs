// Writes in the rich-text editor of the real application window under Xvfb: typed text
// reaches the markdown file and its JSON sidecar with stable paragraph ids, nothing typed
// is lost when the file is switched or the window closed mid-typing, the scratch paper
// beside the text is made on first open and saved like a document, and the typing
// latency and save cost of a long document are measured.
//   node editor_e2e.mjs <program> <artefact folder> <python>
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { openSession, runningWith, signInNewUser, startCloudStandin } from "./window_session.mjs";

const [program, artefacts, python] = process.argv.slice(2);
const harness = new Harness("tolvane-edit-");

const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
const EDITOR = ".editor-content";
const PARAGRAPH_ID = /^p_[A-Za-z0-9_-]{8}$/;
const KEY = { end: "\uE010", enter: "\uE007", home: "\uE011" };

function editorPage(session, project) {
  const { run, click, invoke } = session;
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
  const open = async (path) => {
    await until(`the row of ${path}`, () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [`${TREE} [role="treeitem"][data-path="${path}"] button`]));
    await click(`${TREE} [role="treeitem"][data-path="${path}"] button`);
    await until(`the editor of ${path}`, () =>
      run(`const doc = document.querySelector(".document-view"); arguments[2](doc?.dataset.filePath === arguments[0] && !!doc.querySelector(arguments[1]) && !doc.querySelector(".editor-overlay"))`, [path, EDITOR]),
    );
  };
  // Places the caret at the end of a block, then types as a person does.
  const typeAtEnd = async (css, keys) => {
    await click(`${EDITOR} ${css}`);
    await session.type(EDITOR, KEY.end + keys);
  };
  const blocks = () => run(`arguments[1]([...document.querySelector(arguments[0]).children].map((el) => [el.tagName.toLowerCase(), el.textContent, el.dataset.paragraphId ?? null]))`, [EDITOR]);
  const saveState = () => run(`arguments[0](document.querySelector(".document-view__footer")?.dataset.saveState ?? null)`);
  const disk = async (filePath) => {
    const { ok: absolute } = await invoke("get_project_file_path", { projectId: project.id, filePath });
    const { ok: withJson } = await invoke("get_file_content_with_json", { projectId: project.id, filePath });
    const json = withJson?.json_content ? JSON.parse(withJson.json_content) : null;
    return { markdown: readFileSync(absolute, "utf8"), json };
  };
  return { go, open, typeAtEnd, blocks, saveState, disk };
}

function sidecarParagraphs(json) {
  const out = [];
  const walk = (node) => {
    if (node.type === "paragraph") out.push([node.attrs?.id ?? null, (node.content ?? []).map((c) => c.text ?? "").join("")]);
    for (const child of node.content ?? []) walk(child);
  };
  if (json !== null) walk(json);
  return out;
}

async function checkWriting(session, user) {
  const { invoke, run, shoot } = session;
  const { ok: project } = await invoke("create_project", { name: "The Long Road", userId: user.id });
  for (const name of ["Chapter 1.md", "Notes.md"]) {
    assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok);
  }
  await invoke("update_file_content", { projectId: project.id, filePath: "Chapter 1.md", content: "# Chapter One\n\nThe road begins at the river.\n\nAct one: <b>the road</b> is **long**." });
  const page = editorPage(session, project);
  await page.go(`/project/${project.id}`);

  // A document without a sidecar opens from its markdown; markup in it stays text.
  await page.open("Chapter 1.md");
  assert.deepEqual((await page.blocks()).map(([tag, text]) => [tag, text]), [
    ["h1", "Chapter One"],
    ["p", "The road begins at the river."],
    ["p", "Act one: <b>the road</b> is long."],
  ]);
  assert.equal(await run(`arguments[0](document.querySelector(".editor-content b") === null && !!document.querySelector(".editor-content strong"))`), true);

  // Typing, with a new paragraph: saved 2000 ms after the last key (or 5000 ms after the
  // first, when typing on a loaded machine took that long), markdown and sidecar both.
  const typingStarted = Date.now();
  await page.typeAtEnd("p:nth-of-type(1)", " It was cold." + KEY.enter + "A second thought.");
  const typed = Date.now();
  await until("the save", async () => (await page.saveState()) === "saved", { timeoutMs: 8000 });
  const saved = Date.now();
  assert.ok(saved - typed >= 1900 || saved - typingStarted >= 4900, `saved ${saved - typed} ms after the last key, ${saved - typingStarted} ms after the first`);
  const first = await page.disk("Chapter 1.md");
  assert.equal(first.markdown, "# Chapter One\n\nThe road begins at the river. It was cold.\nA second thought.\nAct one: <b>the road</b> is **long**.\n");
  const firstParagraphs = sidecarParagraphs(first.json);
  assert.deepEqual(firstParagraphs.map(([, text]) => text), ["The road begins at the river. It was cold.", "A second thought.", "Act one: <b>the road</b> is long."]);
  assert.ok(firstParagraphs.every(([id]) => PARAGRAPH_ID.test(id)), JSON.stringify(firstParagraphs));
  assert.equal(new Set(firstParagraphs.map(([id]) => id)).size, 3);
  await shoot("editor-typed.png");

  // Reopened from its sidecar: the same ids in the page, and still the same after more typing.
  await page.open("Notes.md");
  await page.open("Chapter 1.md");
  assert.deepEqual((await page.blocks()).filter(([tag]) => tag === "p").map(([, , id]) => id), firstParagraphs.map(([id]) => id));
  await page.typeAtEnd("p:nth-of-type(3)", " Then rain.");
  await until("the second save", async () => sidecarParagraphs((await page.disk("Chapter 1.md")).json).some(([, text]) => text.endsWith("Then rain.")), { timeoutMs: 8000 });
  assert.deepEqual(sidecarParagraphs((await page.disk("Chapter 1.md")).json).map(([id]) => id), firstParagraphs.map(([id]) => id));

  // Switching files mid-typing saves at once, long before the debounce would.
  await page.typeAtEnd("p:nth-of-type(2)", " Switched away");
  const switched = Date.now();
  await page.open("Notes.md");
  await until("the save on switching", async () => (await page.disk("Chapter 1.md")).markdown.includes("A second thought. Switched away"), { timeoutMs: 1500 });
  assert.ok(Date.now() - switched < 1500);

  // A selection shows the formatting toolbar; the screenshot is for a person to look at.
  await page.open("Chapter 1.md");
  await run(
    `const p = document.querySelector(arguments[0] + " p");
     const range = document.createRange(); range.setStart(p.firstChild, 4); range.setEnd(p.firstChild, 8);
     const selection = getSelection(); selection.removeAllRanges(); selection.addRange(range);
     document.dispatchEvent(new Event("selectionchange")); arguments[1]();`,
    [EDITOR],
  );
  await until("the formatting toolbar", () => run(`arguments[0](!!document.querySelector('.editor-toolbar [title="Bold (Cmd+B)"]'))`));
  await shoot("editor.png");

  await checkScratchPaper(session, page);

  // Closing the window mid-typing goes through the quit flow, which saves first.
  await page.open("Notes.md");
  await page.typeAtEnd("p", "Typed just before closing.");
  return { project, page };
}

// The scratch panel of a project that has none yet: the file is made with one empty
// paragraph, and what is typed there reaches ".scratch.md" at the project's root.
async function checkScratchPaper(session, page) {
  const { run, click, shoot } = session;
  const SCRATCH = ".scratch-paper .editor-content";
  await click('.frame-rail [title="Scratch Paper"]');
  await until("the scratch paper", () => run(`arguments[1](!!document.querySelector(arguments[0]) && !document.querySelector(".scratch-paper .editor-overlay"))`, [SCRATCH]));
  assert.equal(await run(`arguments[1](document.querySelector(arguments[0] + " p")?.dataset.placeholder ?? null)`, [SCRATCH]), "Scratch Paper: Type / for commands");
  const made = await page.disk(".scratch.md");
  assert.equal(made.markdown, "");
  assert.deepEqual(made.json, { type: "doc", content: [{ type: "paragraph" }] });

  await click(`${SCRATCH} p`);
  await session.type(SCRATCH, "Ask Mara about the bridge.");
  await until("the scratch save", async () => (await page.disk(".scratch.md")).markdown === "Ask Mara about the bridge.\n", { timeoutMs: 8000 });
  assert.deepEqual(sidecarParagraphs((await page.disk(".scratch.md")).json).map(([, text]) => text), ["Ask Mara about the bridge."]);
  await until("the scratch footer", async () => /5 words/.test(await run(`arguments[0](document.querySelector(".scratch-paper .document-view__footer")?.textContent ?? "")`)));
  await shoot("scratch-paper.png");
}

// Each key's latency: from its keydown to the frame after the one that painted it. Keys
// come one at a time, a fast typist's pace, so the figure is a key's own cost.
async function measureTyping(session, block) {
  const { run } = session;
  await run(
    `window.__keyLatency = [];
     if (!window.__keyProbe) {
       window.__keyProbe = true;
       document.addEventListener("keydown", (event) => {
         const down = event.timeStamp;
         requestAnimationFrame(() => setTimeout(() => window.__keyLatency.push(performance.now() - down), 0));
       }, true);
     }
     arguments[0]();`,
  );
  await session.click(block);
  await session.type(EDITOR, KEY.end);
  for (const key of " the quick brown fox jumps over the lazy dog".repeat(3)) {
    await session.type(EDITOR, key);
    await sleep(30);
  }
  await sleep(300);
  const latencies = (await run(`arguments[0](window.__keyLatency)`)).slice(1).sort((a, b) => a - b);
  const at = (share) => latencies[Math.floor(latencies.length * share)];
  return { median: at(0.5), p95: at(0.95), p99: at(0.99), count: latencies.length };
}

// A long document in the real window: how long a key takes to reach the screen while
// typing, and how long a save holds the page's main thread.
async function measureLongDocument(session, project, page) {
  const { invoke, run } = session;
  const words = ["narrative", "character", "landscape", "afternoon", "community", "departure"];
  const paragraphs = [];
  for (let p = 0; p < 5000; p += 1) paragraphs.push(Array.from({ length: 20 }, (_, w) => words[(p + w) % words.length]).join(" ") + ".");
  const markdown = paragraphs.join("\n\n");
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "Long.md", nodeType: "file" })).ok);
  await invoke("update_file_content", { projectId: project.id, filePath: "Long.md", content: markdown });
  console.log(`long document: ${paragraphs.length * 20} words, ${(markdown.length / 1048576).toFixed(2)} MB of markdown`);
  await page.go(`/project/${project.id}`);
  await page.open("Long.md");
  await until("all paragraphs", async () => (await run(`arguments[1](document.querySelectorAll(arguments[0] + " p").length)`, [EDITOR])) >= 5000, { timeoutMs: 30000 });

  const long = await measureTyping(session, `${EDITOR} p:nth-of-type(2500)`);
  // The same typing in a short document, for the editor's own share of the cost.
  await page.open("Notes.md");
  const short = await measureTyping(session, `${EDITOR} p`);
  await page.open("Long.md");
  await session.type(EDITOR, "!");
  const figures = (name, { median, p95, p99, count }) => `${name}: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, p99 ${p99.toFixed(1)} ms over ${count} keys`;
  console.log(`keystroke to paint, ${figures(`${paragraphs.length * 20}-word document`, long)}; ${figures("one-paragraph document", short)}`);

  // The debounced save of the whole document: the longest stretch the page could not run a task.
  await run(
    `window.__gaps = { max: 0, total: 0 };
     let last = performance.now();
     window.__beat = setInterval(() => {
       const now = performance.now(); const gap = now - last - 4; last = now;
       if (gap > 0) { window.__gaps.total += gap; window.__gaps.max = Math.max(window.__gaps.max, gap); }
     }, 4);
     arguments[0]();`,
  );
  await until("the long document's save", async () => (await page.saveState()) === "saved", { timeoutMs: 20000 });
  const gaps = await run(`clearInterval(window.__beat); arguments[0](window.__gaps)`);
  const saved = await page.disk("Long.md");
  assert.ok(saved.markdown.includes("the quick brown fox jumps over the lazy dog"));
  assert.equal(sidecarParagraphs(saved.json).length, 5000);
  const jsonBytes = JSON.stringify(saved.json).length;
  console.log(`debounced save of ${(saved.markdown.length / 1048576).toFixed(2)} MB markdown + ${(jsonBytes / 1048576).toFixed(2)} MB JSON: main thread blocked ${gaps.max.toFixed(1)} ms at most, ${gaps.total.toFixed(1)} ms in all`);
  // A guard against typing whose cost grows with the document. The median, since the tail
  // follows whatever else the machine runs at the time.
  assert.ok(long.median < 100, `median keystroke latency ${long.median} ms`);
}

// Closes the main window the way its close button does, so the interface's quit flow runs
// (the driver's own window close would skip the page).
function closeLikeAPerson(env) {
  const [id] = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--classname", "tolvane-studio"], { env, timeout: 10000 }).toString().trim().split("\n");
  execFileSync(python, [join(dirname(fileURLToPath(import.meta.url)), "close_window.py"), id], { env, timeout: 10000 });
}

async function main() {
  const env = harness.env;
  await startCloudStandin(harness, program, env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });

  const session = await openSession(call, program, artefacts);
  const user = await signInNewUser(session);
  const { project, page } = await checkWriting(session, user).catch(async (error) => {
    await session.shoot("editor-failure.png").catch(() => {});
    console.error(await session.text().catch(() => "(no page text)"));
    throw error;
  });
  closeLikeAPerson(env);
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR), { timeoutMs: 20000 });
  await call("DELETE", `/session/${session.id}`).catch(() => {});

  // After the restart: what was typed before closing is on disk.
  const restarted = await openSession(call, program, artefacts);
  await until("the signed-in frame", async () => /Dashboard/.test(await restarted.text()));
  const again = editorPage(restarted, project);
  assert.equal((await again.disk("Notes.md")).markdown, "Typed just before closing.\n");
  await measureLongDocument(restarted, project, again);
  await restarted.close();
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR), { timeoutMs: 20000 });
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e editor: all checks passed");
}, { name: "editor window run", timeoutMs: 220000 });
