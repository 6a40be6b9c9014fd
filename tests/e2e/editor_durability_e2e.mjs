// What a writer types survives in the real application window under Xvfb: a document
// renamed in the tree while it is open keeps every word under its new name and the old
// file stays gone, a document deleted right after typing in it stays gone, and steady typing without a pause reaches the disk while it goes on,
// so killing the application loses at most the last few seconds.
//   node editor_durability_e2e.mjs <program> <artefact folder>
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { applicationPids, inOneWindow, inWindow, runningWith, signInNewUser } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-durable-");

const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
const EDITOR = ".editor-content";
const KEY = { end: "\uE010", enter: "\uE007" };
// The longest an edit may wait for its save while typing goes on.
const LONGEST_WAIT_MS = 5000;

const row = (path) => `${TREE} [role="treeitem"][data-path="${path}"] button`;

async function openFromTree(session, path) {
  await until(`the row of ${path}`, () => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [row(path)]));
  await session.click(row(path));
  await until(`the editor of ${path}`, () => shownFile(session, path));
}

// Whether the document view shows `path`, loaded and ready for typing.
const shownFile = (session, path) =>
  session.run(`const doc = document.querySelector(".document-view"); arguments[2](doc?.dataset.filePath === arguments[0] && !!doc.querySelector(arguments[1]) && !doc.querySelector(".editor-overlay"))`, [path, EDITOR]);

async function typeAtEnd(session, keys) {
  await session.click(`${EDITOR} p:last-of-type`);
  await session.type(EDITOR, KEY.end + keys);
}

// The document is renamed through the tree's menu while it is open, with typing before
// and after: every word ends up in the file under the new name, and no file comes back
// under the old one.
async function renameWhileOpen(session, project, folder) {
  await openFromTree(session, "Outline.md");
  await typeAtEnd(session, "typed before the rename.");
  await session.contextClick(row("Outline.md"));
  await until("the tree's menu", () => session.run(`arguments[0](!![...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Rename…"))`));
  await session.run(`[...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Rename…").setAttribute("data-e2e", "rename"); arguments[0]();`);
  await session.click('[data-e2e="rename"]');
  // The new name goes into the field as the project journey enters names, and Enter confirms it.
  await until("the name field", () => session.run(`arguments[0](document.activeElement?.matches("input.files-row__rename") ?? false)`));
  await session.run(
    `const field = document.querySelector("input.files-row__rename");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
     field.dispatchEvent(new Event("input", { bubbles: true }));
     arguments[1]();`,
    ["Plan.md"],
  );
  await session.type("input.files-row__rename", KEY.enter);
  await until("the renamed row", () => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [row("Plan.md")]));
  await until("the open document under its new name", () => shownFile(session, "Plan.md"));
  assert.equal(await session.run(`arguments[0](document.querySelector(".document-view__name")?.textContent ?? null)`), "Plan.md");

  await typeAtEnd(session, KEY.enter + "typed after the rename.");
  const plan = join(folder, "Plan.md");
  await until("both sentences in Plan.md", () => existsSync(plan) && readFileSync(plan, "utf8").includes("typed after the rename."), { timeoutMs: 10000 });
  await session.shoot("durability-renamed.png");
  assert.equal(readFileSync(plan, "utf8"), "typed before the rename.\ntyped after the rename.\n");
  // A save that went astray would have made the old file again by now.
  await sleep(2500);
  assert.equal(existsSync(join(folder, "Outline.md")), false, "Outline.md was made again");
  const { ok: tree } = await session.invoke("get_tree", { projectId: project.id });
  assert.deepEqual(tree.map((node) => node.name).sort(), ["Doomed.md", "Plan.md", "Steady.md"]);
}

// The document is deleted from the tree at once after typing in it, before its save is due:
// neither the timed save nor the view's last save on closing makes the file again.
async function deleteRightAfterTyping(session, project, folder) {
  await openFromTree(session, "Doomed.md");
  await typeAtEnd(session, "typed just before the delete.");
  const typed = Date.now();
  await session.contextClick(row("Doomed.md"));
  await until("the tree's menu", () => session.run(`arguments[0](!![...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Delete"))`));
  await session.run(`[...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent.trim() === "Delete").setAttribute("data-e2e", "delete"); arguments[0]();`);
  await session.click('[data-e2e="delete"]');
  inWindow(harness.env, "Delete Confirmation", ["sleep", "0.2", "key", "Return"]);
  console.log(`the delete was confirmed ${Date.now() - typed} ms after the typing`);
  await until("the deleted row", () => session.run(`arguments[1](!document.querySelector(arguments[0]))`, [row("Doomed.md")]));
  // Past the longest wait of a save and its first retry.
  await sleep(10000);
  assert.equal(existsSync(join(folder, "Doomed.md")), false, "Doomed.md was made again");
  const { ok: tree } = await session.invoke("get_tree", { projectId: project.id });
  assert.deepEqual(tree.map((node) => node.name).sort(), ["Plan.md", "Steady.md"]);
}

// Words typed every 250 ms for about 11.5 s, never pausing for the 2000 ms the save waits
// for, then the application is killed a second later: the file holds at least every word
// typed up to 5 s before the kill.
async function killMidTyping(session, folder, runtimeDir) {
  await openFromTree(session, "Steady.md");
  await session.click(`${EDITOR} p`);
  const typed = [];
  const started = Date.now();
  for (let n = 0; Date.now() - started < 11500; n += 1) {
    const word = `w${n} `;
    await session.type(EDITOR, word);
    typed.push({ word, at: Date.now() });
    await sleep(Math.max(0, started + (n + 1) * 250 - Date.now()));
  }
  await sleep(1000);
  const pids = applicationPids(runtimeDir);
  assert.ok(pids.length > 0, "the application runs");
  const killed = Date.now();
  for (const pid of pids) process.kill(pid, "SIGKILL");
  await until("the application to be gone", () => !runningWith(runtimeDir), { timeoutMs: 10000 });

  const onDisk = readFileSync(join(folder, "Steady.md"), "utf8");
  const due = typed.filter(({ at }) => at <= killed - LONGEST_WAIT_MS).map(({ word }) => word).join("").trim();
  console.log(`typed ${typed.length} words in ${typed.at(-1).at - started} ms; ${due.split(" ").length} were due 5 s before the kill; the file holds ${onDisk.match(/\S+/g)?.length ?? 0}`);
  assert.ok(due.length > 0);
  assert.ok(onDisk.startsWith(due), `the file holds ${JSON.stringify(onDisk)}, short of ${JSON.stringify(due)}`);
}

async function journey(session) {
  const user = await signInNewUser(session);
  const { ok: project } = await session.invoke("create_project", { name: "Night Train", userId: user.id });
  for (const name of ["Outline.md", "Steady.md", "Doomed.md"]) {
    assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok);
  }
  const { ok: outline } = await session.invoke("get_project_file_path", { projectId: project.id, filePath: "Outline.md" });
  const folder = dirname(outline);
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  await renameWhileOpen(session, project, folder);
  await deleteRightAfterTyping(session, project, folder);
  await killMidTyping(session, folder, harness.env.XDG_RUNTIME_DIR);
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "durability", journey);
  console.log("e2e editor durability: all checks passed");
}, { name: "editor durability window run", timeoutMs: 230000 });
