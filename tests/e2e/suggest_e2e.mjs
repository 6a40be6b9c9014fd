// The editor's two writing aids answering from the native side in the real window:
// a generated model placed in the application folder's model folder, the formatting
// toolbar's inline suggestion loads it on first use and shows its rewrite of the
// selection to accept, and typed letters open the word list's completions.
//   node suggest_e2e.mjs <program> <artefact folder> <python> <gguf-py folder> <model generator>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts, python, ggufPy, generator] = process.argv.slice(2);
const harness = new Harness("tolvane-sug-");
const EDITOR = ".editor-content";

// The chain model under both file names, so whichever this machine's memory picks is there.
function installModel() {
  const folder = join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt", "logit");
  mkdirSync(folder, { recursive: true });
  const model = join(folder, "logit-q4.gguf");
  execFileSync(python, [generator, model, "--chain"], { env: { ...process.env, PYTHONPATH: ggufPy }, timeout: 60000 });
  copyFileSync(model, join(folder, "logit-4b-q4.gguf"));
}

async function journey(session) {
  const { invoke, run, click, type, text, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));
  const { ok: project } = await invoke("create_project", { name: "The Chain", userId: user.id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "Draft.md", nodeType: "file" })).ok);
  await invoke("update_file_content", { projectId: project.id, filePath: "Draft.md", content: "Before z a after." });
  // The project's template sends the selection alone, so the chain model's answer is known.
  const saved = await invoke("save_llm_context", { projectId: project.id, contextType: "Inline", content: "{context}" });
  assert.equal(saved.err, undefined, JSON.stringify(saved));
  await until("the model found on disk", async () => (await invoke("logit_status", {})).ok?.status === "downloaded");

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  const row = `[role="tree"] [role="treeitem"][data-path="Draft.md"] button`;
  await until("the document's row", () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [row]));
  await click(row);
  await until("the document's text", () => run(`arguments[1](document.querySelector(arguments[0] + " p")?.textContent === "Before z a after.")`, [EDITOR]));

  // Select "z a" and wait for the toolbar that offers the suggestion: the selection is set
  // again on every look, as the editor may take a moment to adopt it on a loaded machine.
  const SUGGEST = '.editor-toolbar [title="Inline suggestion (local AI, offline)"]';
  await until("the suggest button", () =>
    run(
      `const p = document.querySelector(arguments[0] + " p");
       if (!document.querySelector(arguments[1])) {
         p.closest("[contenteditable]").focus();
         const range = document.createRange(); range.setStart(p.firstChild, 7); range.setEnd(p.firstChild, 10);
         const selection = getSelection(); selection.removeAllRanges(); selection.addRange(range);
         document.dispatchEvent(new Event("selectionchange"));
       }
       arguments[2](!!document.querySelector(arguments[1]));`,
      [EDITOR, SUGGEST],
    ),
  );
  // The driver's pointer moves the editor's focus before its mousedown reaches the toolbar
  // (a mouse's mousedown keeps it), so the toolbar's buttons are pressed from the page.
  const press = (css) => run(`document.querySelector(arguments[0]).click(); arguments[1]();`, [css]);
  await press(SUGGEST);
  await until("the suggestion under way", () => run(`arguments[0](!!document.querySelector(".editor-suggestion"))`));
  await until("the suggestion", () => run(`arguments[0](!!document.querySelector(".editor-suggestion__diff"))`), { timeoutMs: 30000 });
  const diff = await run(`arguments[0](document.querySelector(".editor-suggestion__diff").textContent)`);
  assert.ok(diff.includes("b c"), `the diff shows the model's answer: ${diff}`);
  assert.equal((await invoke("logit_status", {})).ok?.status, "ready");
  await shoot("suggest-preview.png");
  await press(".editor-suggestion__actions .editor-toolbar__button--primary");
  await until("the accepted text", async () => (await run(`arguments[1](document.querySelector(arguments[0] + " p").textContent)`, [EDITOR])) === "Before b c after.");

  // Typed letters open the word list's completions; Tab takes the highlighted one.
  await click(`${EDITOR} p`);
  await type(EDITOR, "\uE010 Thi");
  await until("the word completions", () => run(`arguments[0](document.querySelectorAll(".editor-autocomplete .editor-popup__item--word").length > 0)`), { timeoutMs: 10000 });
  const words = await run(`arguments[0]([...document.querySelectorAll(".editor-autocomplete .editor-popup__item--word")].map((el) => el.textContent))`);
  assert.ok(words.length > 0 && words.every((word) => word.toLowerCase().startsWith("thi")), JSON.stringify(words));
  await shoot("suggest-autocomplete.png");
  await type(EDITOR, "\uE004");
  // The typed capital stays: "Thi" completed with "this" reads "This".
  await until("the completed word", async () =>
    (await run(`arguments[1](document.querySelector(arguments[0] + " p").textContent)`, [EDITOR])).toLowerCase().startsWith(`before b c after. ${words[0]}`),
  );
}

harness.run(async () => {
  installModel();
  await inOneWindow(harness, program, artefacts, "suggest", journey);
  console.log("e2e suggest: all checks passed");
}, { name: "suggestion window run", timeoutMs: 150000 });
