// The controls a new writer reaches first, used as a person uses them in the real window
// under Xvfb at 1280×800: the interface's own fonts on the sign-in screen, the formatting
// toolbar pressed with the pointer, Ctrl+K, the references of the metadata dialog, the
// screenplay page beside the open chat panel, a target word count that cannot be read, a
// modal's face, and the Notifications switch that has nothing to switch and says so.
//   node editor_controls_e2e.mjs <program> <artefact folder>
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow, signInNewUser } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-controls-");

const TREE = '.frame-left-panel:not([hidden]) [role="treeitem"]';
const EDITOR = ".editor-content";
const CONTROL = "\uE009";

// Pointer and key actions as the driver sends them to the window.
async function act(session, sources) {
  await session.call("POST", `/session/${session.id}/actions`, { actions: sources });
  await session.call("DELETE", `/session/${session.id}/actions`);
}

// A double click on the middle of the element's text, which selects the word there.
async function doubleClick(session, css) {
  const { x, y } = await session.run(
    `const range = document.createRange(); range.selectNodeContents(document.querySelector(arguments[0]));
     const box = range.getBoundingClientRect(); arguments[1]({ x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) });`,
    [css],
  );
  const press = [{ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }];
  await act(session, [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", origin: "viewport", x, y }, ...press, ...press] }]);
}

const controlK = (session) =>
  act(session, [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: CONTROL }, { type: "keyDown", value: "k" }, { type: "keyUp", value: "k" }, { type: "keyUp", value: CONTROL }] }]);

const ENTER = "\uE007";

// Does `open`, which shows the app's "Link" dialog, checks the label of its text field, types
// `answer` in place of what it holds and presses Enter, which closes the dialog.
async function answerLinkDialog(session, open, label, answer) {
  const field = '.ui-modal[aria-label="Link"] input';
  await open();
  await until(`the question "${label}"`, async () => (await session.run(`arguments[1](document.querySelector(arguments[0])?.labels[0]?.textContent)`, [field])) === label);
  await session.call("POST", `/session/${session.id}/element/${await session.find(field)}/clear`, {});
  await session.type(field, answer + ENTER);
  await until("the link dialog closed", async () => !(await present(session, ".ui-modal")));
}

const go = (session, path) => session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
const present = (session, css) => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [css]);

async function openFile(session, path, ready) {
  await until(`the row of ${path}`, () => present(session, `${TREE}[data-path="${path}"] button`));
  await session.click(`${TREE}[data-path="${path}"] button`);
  await until(`${path} open`, () => present(session, ready));
}

// The sign-in screen draws in the interface's own faces: every face it asked for loaded.
async function checkFonts(session) {
  await until("the sign-in screen", async () => /Welcome Back/.test(await session.text()));
  const faces = await session.run(
    `document.fonts.ready.then(() => arguments[0]([...document.fonts].filter((face) => face.status !== "unloaded").map((face) => face.family + " " + face.status)))`,
  );
  assert.ok(faces.length > 0, "the sign-in screen asked for a face of its own");
  assert.deepEqual(faces.filter((face) => !face.endsWith(" loaded")), [], `faces that did not load: ${faces.join(", ")}`);
  await session.shoot("controls-sign-in.png");
}

// A modal lies outside the app's frame: its body draws in the frame's own face all the same.
async function checkModalFace(session) {
  await until("the modal", () => present(session, ".ui-modal__body"));
  const [modal, frame] = await session.run(
    `arguments[0]([".ui-modal__body label", ".frame"].map((css) => getComputedStyle(document.querySelector(css)).fontFamily))`,
  );
  assert.match(frame, /^"Inter Variable"/, "the frame draws in the interface's face");
  assert.equal(modal, frame, "the modal draws in the frame's face");
}

async function checkToolbar(session, project) {
  const { invoke, run, click } = session;
  await invoke("update_file_content", { projectId: project.id, filePath: "Chapter 1.md", content: "Lighthouse\n\nHarbour\n\nBeacon\n\nTide\n" });
  await go(session, `/project/${project.id}`);
  await openFile(session, "Chapter 1.md", `.document-view[data-file-path="Chapter 1.md"] ${EDITOR} p:nth-of-type(4)`);
  const paragraphHtml = () => run(`arguments[1]([...document.querySelectorAll(arguments[0] + " > p")].map((p) => p.innerHTML))`, [EDITOR]);
  const toolbarButton = (title) => `.editor-toolbar[aria-label="Formatting"] button[title="${title}"]`;
  const selectWord = async (index, word) => {
    await doubleClick(session, `${EDITOR} > p:nth-of-type(${index})`);
    await until(`"${word}" selected`, async () => (await run(`arguments[0](getSelection().toString())`)) === word);
    await until("the formatting toolbar", () => present(session, toolbarButton("Bold (Cmd+B)")));
  };

  // Each press lands: the toolbar stays under the pointer until its button has acted.
  await selectWord(1, "Lighthouse");
  await click(toolbarButton("Bold (Cmd+B)"));
  await until("the bold word", async () => (await paragraphHtml())[0] === "<strong>Lighthouse</strong>");
  await click(toolbarButton("Italic (Cmd+I)"));
  await until("the bold italic word", async () => (await paragraphHtml())[0] === "<strong><em>Lighthouse</em></strong>");
  await session.shoot("controls-toolbar.png");

  await selectWord(2, "Harbour");
  const openLinkDialog = async () => {
    await click(toolbarButton("Link (Cmd+K)"));
    await checkModalFace(session);
  };
  await answerLinkDialog(session, openLinkDialog, "Enter URL:", "harbour.example");
  await until("the link", async () => /^<a [^>]*href="https:\/\/harbour\.example"[^>]*>Harbour<\/a>$/.test((await paragraphHtml())[1]));

  // Ctrl+K asks for the link as the toolbar's button does.
  await selectWord(3, "Beacon");
  await answerLinkDialog(session, () => controlK(session), "Enter URL:", "https://beacon.example");
  await until("the link set by Ctrl+K", async () => /^<a [^>]*href="https:\/\/beacon\.example"[^>]*>Beacon<\/a>$/.test((await paragraphHtml())[2]));
}

// A mention by handle, saved from the editor, is listed on both files and opens the other one.
async function checkReferences(session, project) {
  const { invoke, run, click, text, type } = session;
  assert.equal((await invoke("save_file_handle", { projectId: project.id, filePath: "Harbour.md", handle: "harbour" })).err, undefined);
  await click(`${EDITOR} > p:nth-of-type(4)`);
  await type(EDITOR, "\uE010 at the @harbour wall");
  await until("the mention saved", async () => (await invoke("get_file_references", { projectId: project.id, filePath: "Chapter 1.md" })).ok?.outgoing.length === 1, { timeoutMs: 10000 });

  const dialogText = () => run(`arguments[0](document.querySelector(".ui-modal")?.innerText ?? "")`);
  const openMetadata = async (fileName) => {
    await click(".project-header__menu");
    await until("the project menu", () => present(session, '.ui-menu [role="menuitem"]'));
    await run(`[...document.querySelectorAll('.ui-menu [role="menuitem"]')].find((item) => item.textContent.trim() === "Metadata").click(); arguments[0]();`);
    await until(`the metadata of ${fileName}`, async () => (await dialogText()).includes(`Metadata - ${fileName}`));
  };

  await openMetadata("Chapter 1.md");
  await until("the outgoing reference", async () => /References \(1\)\s*Harbour\.md/.test(await dialogText()));
  assert.match(await dialogText(), /\.\.\.[^]*@harbour wall[^]*\.\.\./);
  await click(".ui-modal .project-reference");
  await until("Harbour.md opened from the reference", () => present(session, `.document-view[data-file-path="Harbour.md"] ${EDITOR}`));
  assert.equal(await present(session, ".ui-modal"), false, "the dialog closes on opening the file");

  await openMetadata("Harbour.md");
  await until("the incoming reference", async () => /Referenced By \(1\)\s*Chapter 1\.md/.test(await dialogText()));
  await session.shoot("controls-references.png");
  await click(".ui-modal .project-reference");
  await until("Chapter 1.md opened from the reference", () => present(session, `.document-view[data-file-path="Chapter 1.md"] ${EDITOR}`));
  assert.doesNotMatch(await text(), /No references found/);
}

// With the chat panel open beside it, the page fits the window: a transition, set flush
// right, is inside the visible column.
async function checkScreenplayPage(session, project) {
  const { invoke, run } = session;
  await invoke("update_file_content", { projectId: project.id, filePath: "pilot.fountain", content: "INT. HOUSE - DAY\n\nRain on the windows.\n\nCUT TO:\n\nEXT. PIER - NIGHT\n" });
  await go(session, `/project/${project.id}`);
  await openFile(session, "pilot.fountain", '.screenplay-page [data-type="transition"]');
  assert.equal(await present(session, ".frame-right .frame-panel"), true, "the chat panel is open");
  const layout = await run(
    `const column = document.querySelector(".script-editor__page-column").getBoundingClientRect();
     const transition = document.querySelector('.screenplay-page [data-type="transition"]');
     const range = document.createRange(); range.selectNodeContents(transition);
     const words = range.getBoundingClientRect();
     const page = document.querySelector(".screenplay-page").getBoundingClientRect();
     arguments[0]({ columnRight: column.right, pageRight: page.right, wordsRight: words.right, text: transition.textContent, windowWidth: innerWidth });`,
  );
  await session.shoot("controls-screenplay.png");
  assert.equal(layout.text, "CUT TO:");
  assert.ok(layout.pageRight <= layout.columnRight + 0.5, `the page ends at ${layout.pageRight}, the column at ${layout.columnRight}`);
  assert.ok(layout.wordsRight <= layout.columnRight, `"CUT TO:" ends at ${layout.wordsRight}, the column at ${layout.columnRight}`);
}

async function checkWordCount(session, project) {
  const { click, type, run, text } = session;
  await go(session, `/project/${project.id}/settings`);
  await until("the settings screen", async () => /Configure your project preferences and AI settings/.test(await text()));
  const editButton = `[...document.querySelectorAll("button")].find((b) => ["Edit", "Create Settings"].includes(b.textContent.trim()))`;
  await until("the settings' Edit button", async () => await run(`arguments[0](!!${editButton})`));
  await run(`${editButton}.click(); arguments[0]();`);
  const field = 'input[aria-label="Target Word Count"]';
  await until("the word count field", () => present(session, field));
  await click(field);
  await type(field, "about 80k");
  await until("the refusal", async () => (await text()).includes("Enter the target word count as a whole number, such as 80000."));
  assert.equal(await run(`arguments[1](document.querySelector(arguments[0]).value)`, [field]), "about 80k");
  assert.equal(await run(`arguments[0]([...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Save").disabled)`), true);
}

async function checkNotificationsSwitch(session) {
  const { click, run, text } = session;
  await go(session, "/settings");
  await until("the General page", async () => /Receive email notifications/.test(await text()));
  const toggle = `[...document.querySelectorAll(".settings-toggle")].find((row) => row.textContent.includes("Notifications")).querySelector('[role="switch"]')`;
  assert.deepEqual(await run(`const s = ${toggle}; arguments[0]([s.disabled, s.getAttribute("aria-checked"), s.getAttribute("aria-label")])`), [true, "false", "Notifications"]);
  assert.match(await text(), /Email notifications are not available yet\./, "the disabled switch says why");
  await run(`${toggle}.setAttribute("data-probe", ""); arguments[0]();`);
  await click("[data-probe]");
  assert.equal(await run(`arguments[0](${toggle}.getAttribute("aria-checked"))`), "false");
}

async function journey(session) {
  await session.call("POST", `/session/${session.id}/window/rect`, { width: 1280, height: 800 });
  await checkFonts(session);
  const user = await signInNewUser(session);
  const { ok: project } = await session.invoke("create_project", { name: "Harbour Lights", userId: user.id });
  for (const name of ["Chapter 1.md", "Harbour.md", "pilot.fountain"]) {
    assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok);
  }
  await checkToolbar(session, project);
  await checkReferences(session, project);
  await checkScreenplayPage(session, project);
  await checkWordCount(session, project);
  await checkNotificationsSwitch(session);
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "controls", journey);
  console.log("e2e editor controls: all checks passed");
}, { name: "editor controls window run", timeoutMs: 170000 });
