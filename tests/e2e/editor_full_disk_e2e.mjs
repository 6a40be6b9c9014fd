// Documents typed on a full disk, in the real application window under Xvfb, with the data
// folder on a file system of 6 MB: for a markdown document and for a screenplay alike, the
// words typed while the disk is full survive switching to another file, the file reopened
// once space is free shows them and saves them, and what is typed next is saved after them.
//   node editor_full_disk_e2e.mjs <program> <artefact folder>
import { spawnSync } from "node:child_process";
import { readFileSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { inOneWindow, signInNewUser } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-full-disk-");
const ENTER = "\uE007";
const END = "\uE010";
const TREE = '.frame-left-panel:not([hidden]) [role="treeitem"]';

// The two editors that save a document with its JSON: where they type, which view holds
// them, the first words typed and the file those give.
const EDITORS = [
  { kind: "markdown", ext: "md", view: ".document-view", page: ".editor-content", overlay: ".editor-overlay", first: "Rain falls.", saved: (text) => `${text}\n` },
  {
    kind: "screenplay",
    ext: "fountain",
    view: ".script-editor",
    page: ".screenplay-page",
    overlay: ".script-editor__overlay",
    // A new script opens on a section: Enter leads from it to a scene heading, then to action.
    first: `ACT ONE${ENTER}INT. DOCK - NIGHT${ENTER}Rain falls.`,
    saved: (text) => `# ACT ONE\n\nINT. DOCK - NIGHT #1#\n\n${text}\n`,
  },
];

// The text of each block of the page.
const blocks = (session, editor) => session.run(`arguments[1]([...document.querySelectorAll(arguments[0] + " > *")].map((el) => el.textContent))`, [editor.page]);

async function open(session, editor, path) {
  await session.click(`${TREE}[data-path="${path}"] button`);
  await until(`the page of ${path}`, () =>
    session.run(`const view = document.querySelector(arguments[1]); arguments[4](view?.dataset.filePath === arguments[0] && !!view.querySelector(arguments[2]) && !view.querySelector(arguments[3]))`, [
      path,
      editor.view,
      editor.page,
      editor.overlay,
    ]),
  );
}

async function typeAtEnd(session, editor, keys) {
  await session.click(`${editor.page} > :last-child`);
  await session.type(editor.page, END + keys);
}

// Writes one file until no byte more fits.
function fillDisk(filler) {
  try {
    writeFileSync(filler, Buffer.alloc(16 * 1024 * 1024, 1));
  } catch (error) {
    assert.equal(error.code, "ENOSPC");
  }
}

async function typeOnAFullDisk(session, project, editor) {
  const { invoke, toasts, shoot } = session;
  const [a, b] = ["A", "B"].map((name) => `${name}.${editor.ext}`);
  const { ok: fileA } = await invoke("get_project_file_path", { projectId: project.id, filePath: a });
  const onDisk = () => readFileSync(fileA, "utf8");
  await until("the tree", () => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [`${TREE}[data-path="${b}"]`]));

  await open(session, editor, a);
  await session.click(editor.page);
  await session.type(editor.page, editor.first);
  await until(`the first save of ${a}`, () => onDisk() === editor.saved("Rain falls."), { timeoutMs: 10000 });

  // The disk fills up; what is typed now cannot be written, and switching files says so.
  const filler = join(harness.env.TOLVANE_DATA_DIR, "filler");
  fillDisk(filler);
  await typeAtEnd(session, editor, " Typed while full.");
  await open(session, editor, b);
  await until(`the toast about ${a}`, async () => (await toasts()).some((shown) => shown.startsWith(`Could not save ${a}: The disk is full.`)));
  await shoot(`full-disk-${editor.kind}-closed.png`);
  assert.equal(onDisk(), editor.saved("Rain falls."));

  // Space is freed, and the file reopened 2 s later shows the words and saves them.
  unlinkSync(filler);
  await sleep(2000);
  await open(session, editor, a);
  assert.equal((await blocks(session, editor)).at(-1), "Rain falls. Typed while full.");
  await until(`the kept words in ${a}`, () => onDisk().includes("Typed while full."), { timeoutMs: 10000 });
  assert.equal(onDisk(), editor.saved("Rain falls. Typed while full."));

  // What is typed next is saved after them.
  await typeAtEnd(session, editor, " Then dry.");
  await until(`the next save of ${a}`, () => onDisk().includes("Then dry."), { timeoutMs: 10000 });
  assert.equal(onDisk(), editor.saved("Rain falls. Typed while full. Then dry."));
  await shoot(`full-disk-${editor.kind}-reopened.png`);
}

async function journey(session) {
  const { ok: project } = await session.invoke("create_project", { name: "Low Tide", userId: (await signInNewUser(session)).id });
  for (const name of EDITORS.flatMap(({ ext }) => [`A.${ext}`, `B.${ext}`])) {
    assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok, name);
  }
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  for (const editor of EDITORS) await typeOnAFullDisk(session, project, editor);
}

harness.run(async () => {
  const data = harness.env.TOLVANE_DATA_DIR;
  const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=6m", "tmpfs", data], { encoding: "utf8" });
  assert.equal(mounted.status, 0, `a 6 MB data folder could not be mounted: ${mounted.stderr}`);
  try {
    await inOneWindow(harness, program, artefacts, "full-disk", journey);
  } finally {
    spawnSync("umount", ["--lazy", data]);
  }
  console.log("e2e editor full disk: all checks passed");
}, { name: "editor full disk window run", timeoutMs: 200000 });
