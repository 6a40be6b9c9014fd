// Drives an open project in the real application window under Xvfb: the file tree, its
// operations, a PDF import, the settings and metadata dialogs, the view state across a
// restart, and the tree's load time on a project of 2,000 files.
//   node project_e2e.mjs <program> <artefact folder> <python> <pdf maker>
import { mkdirSync, writeFileSync, existsSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inWindow, openSession, runningWith, startCloudStandin } from "./window_session.mjs";

const [program, artefacts, python, pdfMaker] = process.argv.slice(2);
const harness = new Harness("tolvane-proj-");

// Focuses the window titled `title` once it shows, then runs the xdotool `steps`.
function windowShown(env, title) {
  try {
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", title], { env, timeout: 10000 });
    return true;
  } catch {
    return false;
  }
}

// Chooses `file` in the file chooser titled `title` as a person does, typing its path into the
// location bar, and waits for `what`. On a busy machine the first keys can land before the bar
// has the focus; a chooser still open then is given the whole path again.
async function chooseFile(env, title, file, what, chosen) {
  for (let attempt = 1; ; ++attempt) {
    inWindow(env, title, ["sleep", "0.5", "key", "ctrl+l", "sleep", "0.3", "key", "ctrl+a", "type", "--delay", "20", file]);
    inWindow(env, title, ["sleep", "1", "key", "Return"]);
    try {
      return await until(what, chosen, { timeoutMs: 15000 });
    } catch (error) {
      if (attempt === 3 || !windowShown(env, title)) throw error;
    }
  }
}

// Page helpers on top of the session: routing inside the interface, the tree's rows, the
// pop-up menus and buttons found by their text.
// The tree of the mode on screen; the other mode's panel keeps its own, hidden.
const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';

function projectPage(session) {
  const { run, click } = session;
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
  const rows = () => run(`arguments[1]([...document.querySelectorAll(arguments[0] + ' [role="treeitem"]')].map((row) => row.dataset.path))`, [TREE]);
  // A plain file shows as text, a markdown document in the editor.
  const viewText = () => run(`arguments[0](document.querySelector(".files-view__text, .editor-content")?.textContent ?? null)`);
  const editorBlocks = () => run(`arguments[0]([...(document.querySelector(".editor-content")?.children ?? [])].map((el) => [el.tagName.toLowerCase(), el.textContent]))`);
  const clickRow = (path) => click(`${TREE} [role="treeitem"][data-path="${path}"] button`);
  // A menu item's own label is the first text of its label, before a description or an arrow.
  const byText = async (css, label) => {
    const ok = await until(`"${label}"`, () =>
      run(
        `const own = (el) => (el.querySelector(".ui-menu__label")?.firstChild ?? el).textContent.trim();
         const found = [...document.querySelectorAll(arguments[0])].find((el) => own(el) === arguments[1] && !el.disabled);
         if (found) { found.setAttribute("data-e2e", "target"); } arguments[2](!!found);`,
        [css, label],
      ),
    );
    assert.ok(ok);
    const element = await session.find('[data-e2e="target"]');
    await run(`document.querySelector('[data-e2e="target"]').removeAttribute("data-e2e"); arguments[0]();`);
    await session.call("POST", `/session/${session.id}/element/${element}/click`, {});
  };
  const contextMenu = (path) =>
    run(
      `const tree = document.querySelector(arguments[1]);
       const target = arguments[0] === null ? tree : tree.querySelector('[role="treeitem"][data-path="' + arguments[0] + '"] button');
       const box = target.getBoundingClientRect();
       target.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.bottom - 4 }));
       arguments[2]();`,
      [path, TREE],
    );
  const menuItem = (label) => byText('[role="menuitem"]', label);
  const projectMenu = async (...labels) => {
    await click(".project-header__menu");
    for (const label of labels) await menuItem(label);
  };
  const setField = (css, value) =>
    run(
      `const el = document.querySelector(arguments[0]);
       const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
       el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
       arguments[2]();`,
      [css, value],
    );
  return { go, rows, viewText, editorBlocks, clickRow, byText, contextMenu, menuItem, projectMenu, setField };
}

async function signIn(session) {
  await until("the sign-in screen", async () => /Welcome Back/.test(await session.text()));
  const { ok: user } = await session.invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => (await session.run(`arguments[0](location.pathname)`)) === "/" && !/Welcome Back/.test(await session.text()));
  return user;
}

async function checkProject(session, env, user) {
  const { invoke, run, type, click, shoot } = session;
  const page = projectPage(session);
  const { ok: project } = await invoke("create_project", { name: "The Long Road", userId: user.id });
  for (const [parentPath, name, nodeType] of [
    [null, "Chapters", "folder"],
    ["Chapters", "Chapter 1.md", "file"],
    [null, "Outline.md", "file"],
    [null, "Drafts", "folder"],
  ]) {
    assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath, name, nodeType })).ok);
  }
  await invoke("update_file_content", { projectId: project.id, filePath: "Outline.md", content: "# Outline\n\nAct one: <b>the road</b> begins." });

  await page.go(`/project/${project.id}`);
  await until("the tree", async () => (await page.rows()).length === 3);
  assert.deepEqual(await page.rows(), ["Chapters", "Drafts", "Outline.md"]);
  await until("the project's name and the empty view", async () => /The Long Road[\s\S]*No file selected/.test(await session.text()));

  // A document opens in the editor: markup in its text is shown, never run as HTML.
  await page.clickRow("Outline.md");
  await until("the file's text", async () => /Act one/.test((await page.viewText()) ?? ""));
  assert.deepEqual(await page.editorBlocks(), [["h1", "Outline"], ["p", "Act one: <b>the road</b> begins."]]);
  assert.equal(await run(`arguments[0](document.querySelector(".editor-content b"))`), null);
  await page.clickRow("Chapters");
  await until("the open folder", async () => (await page.rows()).includes("Chapters/Chapter 1.md"));
  await shoot("open-project.png");

  // A script named without an extension gets the format's.
  await click('button[title="Add folder or file"]');
  await until("the add dialog", async () => /Add New File/.test(await session.text()));
  await page.setField(".files-dialog select", "fountain");
  await type('input[name="node-name"]', "scene");
  await page.byText("button", "Add File");
  await until("the new script", async () => (await page.rows()).includes("scene.fountain"));
  assert.equal(await run(`arguments[0](location.pathname)`), `/project/${project.id}/file/scene.fountain`);

  // A folder inside a folder, from the folder's context menu.
  await page.contextMenu(null);
  await page.menuItem("New Folder…");
  await until("the folder dialog", async () => /Add New Folder/.test(await session.text()));
  await type('input[name="node-name"]', "Notes");
  await page.byText("button", "Add Folder");
  await until("the new folder", async () => (await page.rows()).includes("Notes"));

  // A name the native side refuses is refused in the form with its sentence, before any call,
  // in the application's own message (no browser alert).
  await page.contextMenu("Notes");
  await page.menuItem("New File…");
  await until("the dialog in a folder", async () => /Add New File in Notes/.test(await session.text()));
  await type('input[name="node-name"]', "what?");
  await page.byText("button", "Add File");
  await until("the refusal", async () => /Invalid file name\. Please avoid special characters\./.test(await session.text()));
  await assert.rejects(session.call("GET", `/session/${session.id}/alert/text`), /no such alert/);
  await page.byText("button", "OK");
  await until("the refusal closed", async () => !/Invalid file name/.test(await session.text()));
  await page.setField('input[name="node-name"]', "");
  await type('input[name="node-name"]', "ideas");
  await page.byText("button", "Add File");
  await until("the file in the folder", async () => (await page.rows()).includes("Notes/ideas.md"));

  // Renaming a file and a folder keeps the open folders open.
  await page.contextMenu("Notes/ideas.md");
  await page.menuItem("Rename…");
  await page.setField('input[aria-label="New name"]', "plans.md");
  await type('input[aria-label="New name"]', "\uE007");
  await until("the renamed file", async () => (await page.rows()).includes("Notes/plans.md"));
  await page.contextMenu("Drafts");
  await page.menuItem("Rename…");
  await page.setField('input[aria-label="New name"]', "Sketches");
  await type('input[aria-label="New name"]', "\uE007");
  await until("the renamed folder", async () => (await page.rows()).includes("Sketches"));
  assert.ok((await page.rows()).includes("Chapters/Chapter 1.md"));

  // Deleting asks the shell's own dialog; deleting the open file closes it.
  await page.clickRow("scene.fountain");
  await page.contextMenu("scene.fountain");
  await page.menuItem("Delete");
  inWindow(env, "Delete Confirmation", ["sleep", "0.5", "key", "Return"]);
  await until("the deleted file", async () => !(await page.rows()).includes("scene.fountain"));
  await until("no file", async () => /No file selected/.test(await session.text()));
  assert.equal(await run(`arguments[0](location.pathname)`), `/project/${project.id}`);
  await page.contextMenu("Notes");
  await page.menuItem("Delete");
  inWindow(env, "Delete Confirmation", ["sleep", "0.5", "key", "Return"]);
  await until("the deleted folder", async () => !(await page.rows()).includes("Notes"));
  assert.deepEqual((await invoke("get_tree", { projectId: project.id })).ok.map((node) => node.name).sort(), ["Chapter 1.md", "Chapters", "Outline.md", "Sketches"]);

  // A file that is no PDF is refused with what is wrong with it, and nothing is written.
  const notPdf = join(harness.sandbox, "home", "Not a scan.pdf");
  writeFileSync(notPdf, "Plain notes, saved under the wrong name.\n");
  await page.projectMenu("Import", "PDF");
  await chooseFile(env, "Select a PDF file to import", notPdf, "the import dialog", async () => /Import PDF/.test(await session.text()));
  await page.byText("button", "Import");
  await until("the refusal", async () =>
    (await session.text()).includes("Failed to import PDF: Failed to extract text from PDF: the file is not a readable PDF document"));
  await session.shoot("pdf-import-refused.png");
  await page.byText("button", "Cancel");
  assert.ok(!(await page.rows()).includes("Not a scan.md"));

  // A PDF becomes a Markdown document of the project, opened at once.
  const pdf = join(harness.sandbox, "home", "Field Notes.pdf");
  const layout = join(harness.sandbox, "layout.json");
  writeFileSync(layout, JSON.stringify({ pages: [{ texts: [{ x: 72, y: 90, size: 12, text: "Notes from the valley road." }] }] }));
  execFileSync(python, [pdfMaker, layout, pdf]);
  await page.projectMenu("Import", "PDF");
  await chooseFile(env, "Select a PDF file to import", pdf, "the import dialog", async () => /Import PDF/.test(await session.text()));
  assert.equal(await run(`arguments[0](document.querySelector(".files-dialog__suffix input").value)`), "Field Notes");
  await page.byText("button", "Import");
  await until("the imported document", async () => (await page.rows()).includes("Field Notes.md"));
  await until("its text", async () => /Notes from the valley road\./.test((await page.viewText()) ?? ""));

  // Project settings: a project without a row gets one, edited and saved.
  await page.projectMenu("Project Settings");
  await until("the settings dialog", async () => /No Settings Found/.test(await session.text()));
  await page.byText("button", "Create Settings");
  await until("the form", () => run(`arguments[0](!!document.querySelector('[data-field="genre"] input'))`));
  await page.setField('[data-field="genre"] input', "Road novel");
  await click('[data-field="enable_tts"] [role="switch"]');
  await page.byText("button", "Save");
  await until("the saved settings", async () => /Road novel/.test(await session.text()) && !(await run(`arguments[0](!!document.querySelector('[data-field="genre"] input'))`)));
  const { ok: settings } = await invoke("get_project_settings", { projectId: project.id });
  assert.equal(settings.genre, "Road novel");
  assert.equal(settings.enable_tts, true);
  assert.equal(settings.editor_page_width, "medium");
  await session.call("POST", `/session/${session.id}/element/${await session.find(".ui-modal__close")}/click`, {});
  // Narration switched on shows the audio editor without reopening the project.
  await until("the audio button", () => run(`arguments[0](!!document.querySelector('button[aria-label="Audio editor"]'))`));

  // A file's metadata: its handle and a custom field.
  await page.clickRow("Outline.md");
  await until("the outline", async () => /Act one/.test((await page.viewText()) ?? ""));
  await page.projectMenu("Metadata");
  await until("the metadata dialog", async () => /Metadata - Outline\.md/.test(await session.text()));
  await type("#file-handle", "road-outline");
  await click(".ui-modal__title");
  await until("the saved handle", async () => (await invoke("get_file_handle", { projectId: project.id, filePath: "Outline.md" })).ok === "road-outline");
  await page.byText("button", "Add Field");
  await until("the field dialog", async () => /Add Custom Field/.test(await session.text()));
  await page.setField('.ui-modal__backdrop:last-of-type input:not([type="checkbox"])', "mood");
  await page.setField('.ui-modal__backdrop:last-of-type input[placeholder="Enter text value"]', "hopeful");
  await page.byText('.ui-modal__backdrop:last-of-type button[type="submit"]', "Add Field");
  await until("the field", () => run(`arguments[0](!!document.querySelector('[data-field="mood"]'))`));
  const { ok: metadata } = await invoke("get_file_metadata", { projectId: project.id, filePath: "Outline.md" });
  assert.deepEqual(metadata.fields.filter((f) => f.field_name === "mood").map((f) => [f.field_type, f.value_text]), [["string", "hopeful"]]);
  await shoot("metadata-dialog.png");
  await session.call("POST", `/session/${session.id}/element/${await session.find(".ui-modal__close")}/click`, {});

  // The view state is saved a moment after the last change.
  await until("the saved view state", async () => {
    const { ok } = await invoke("get_tree_state", { projectId: project.id });
    return ok?.last_selected_file_path === "Outline.md" && ok.expanded_folder_paths?.includes("Chapters");
  }, { timeoutMs: 5000 });
  return project;
}

// The view state comes back after a restart: the open folder and the remembered file.
async function checkRestored(call, env, project) {
  const session = await openSession(call, program, artefacts);
  const page = projectPage(session);
  // The account stays signed in across the restart.
  await until("the signed-in frame", async () => /Dashboard/.test(await session.text()));
  await page.go(`/project/${project.id}`);
  await until("the restored tree", async () => (await page.rows()).includes("Chapters/Chapter 1.md"));
  await until("the restored file", async () => /Act one/.test((await page.viewText()) ?? ""));
  await session.shoot("restored-project.png");
  return session;
}

// A project of 2,000 files on disk: the time from opening it to its rows on screen.
async function measureLargeTree(session, user) {
  const { invoke, run } = session;
  const page = projectPage(session);
  const { ok: project } = await invoke("create_project", { name: "Archive", userId: user.id });
  const { ok: probe } = await invoke("get_project_file_path", { projectId: project.id, filePath: "probe.md" });
  const root = dirname(probe);
  for (let folder = 0; folder < 40; folder += 1) {
    const dir = join(root, `Box ${String(folder).padStart(2, "0")}`);
    mkdirSync(dir, { recursive: true });
    for (let file = 0; file < 50; file += 1) writeFileSync(join(dir, `Note ${file}.md`), `note ${folder}/${file}`);
  }
  assert.equal(existsSync(join(root, "Box 39", "Note 49.md")), true);
  const timings = [];
  for (let round = 0; round < 3; round += 1) {
    await page.go("/");
    await until("the dashboard", async () => (await run(`arguments[0](location.pathname)`)) === "/");
    const ms = await run(
      `const done = arguments[arguments.length - 1];
       const started = performance.now();
       history.pushState(null, "", arguments[0]);
       dispatchEvent(new PopStateEvent("popstate"));
       const check = () => document.querySelectorAll(arguments[1] + ' [role="treeitem"]').length === 40 ? done(performance.now() - started) : requestAnimationFrame(check);
       check();`,
      [`/project/${project.id}`, TREE],
    );
    timings.push(ms);
  }
  const nodes = (await invoke("get_tree", { projectId: project.id })).ok.length;
  assert.equal(nodes, 2040);
  const best = Math.min(...timings);
  console.log(`tree load of ${nodes} nodes in the window: ${timings.map((t) => t.toFixed(1)).join(", ")} ms (best ${best.toFixed(1)} ms)`);
  // The figure is reported; the bound only catches a tree that stopped loading promptly,
  // with room for a machine busy with other suites.
  assert.ok(best < 3000, `tree load took ${best} ms`);
}

async function main() {
  const env = harness.env;
  await startCloudStandin(harness, program, env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });

  const session = await openSession(call, program, artefacts);
  const user = await signIn(session);
  const project = await checkProject(session, env, user).catch(async (error) => {
    // What the window showed when a check failed, for a person to look at.
    await session.shoot("project-failure.png").catch(() => {});
    console.error(await session.text().catch(() => "(no page text)"));
    throw error;
  });
  await call("DELETE", `/session/${session.id}/window`).catch(() => {});
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR));
  await call("DELETE", `/session/${session.id}`).catch(() => {});

  const restarted = await checkRestored(call, env, project);
  await measureLargeTree(restarted, user);
  await restarted.close();
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR));
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e project: all checks passed");
}, { name: "project window run", timeoutMs: 170000 });
