// Long documents written by another program, in the real window under Xvfb: a markdown
// file without its sidecar and a Fountain script, of each size, opened with a click on the
// tree and timed until the whole text is on screen, with what the open added to the peak
// memory of the page's web process. Typing at the end reaches the disk (and writes the
// sidecar), and the same text opened again with that sidecar gives the figures to compare
// with the opens of the text from another program after the page's first.
//   node large_documents_e2e.mjs <program> <artefact folder> [sizes in MB, default 1,2,8] [kinds, default markdown,fountain]
import { readFileSync, writeFileSync } from "node:fs";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { rowShown, treeRow } from "./agent_documents.mjs";
import { applicationPids, inOneWindow, interfaceDelayMs, signInNewUser, webProcessPids } from "./window_session.mjs";

const [program, artefacts, sizeList = "1,2,8", kindList = "markdown,fountain"] = process.argv.slice(2);
const SIZES = sizeList.split(",").map(Number);
const harness = new Harness("tolvane-large-");
// Control+End, the end of the document (the modifier is released when the keys end).
const DOCUMENT_END = "\uE009\uE010";
// Past this the open is taking the machine's memory: the page is ended and the run fails.
const MEMORY_LIMIT_MB = 4096;

const KINDS = {
  markdown: { extension: "md", view: ".document-view", page: ".editor-content", overlay: ".editor-overlay" },
  fountain: { extension: "fountain", view: ".script-editor", page: ".screenplay-page", overlay: ".script-editor__overlay" },
};

// Runs in the page: writes a document of `bytes` bytes as another program would (its text
// only) and answers how many blocks the editor shows it as.
function writeDocument(projectId, name, kind, bytes, done) {
  const pieces = [];
  let blocks = 0;
  for (let length = 0, i = 0; length < bytes; i += 1) {
    let piece;
    if (kind === "markdown") {
      const heading = i % 25 === 0 ? `## Part ${i / 25 + 1}\n\n` : "";
      piece = `${heading}Paragraph ${i}. The rain had not stopped since the ferry left, and **Mara** counted the lights on the far shore.\n\n`;
      blocks += heading === "" ? 1 : 2;
    } else {
      piece = `INT. HARBOUR ${i} - NIGHT\n\nMara waits by the ferry, counting the lights on the far shore.\n\nMARA\nWhere is he, ${i}?\n\n`;
      blocks += 4;
    }
    pieces.push(piece);
    length += piece.length;
  }
  const ipc = window.__TOLVANE_IPC__;
  ipc
    .invoke("create_tree_node", { projectId, parentPath: null, name, nodeType: "file" })
    .then(() => ipc.invoke("update_file_content", { projectId, filePath: name, content: pieces.join("") }))
    .then(
      () => done({ blocks }),
      (error) => done({ error: String(error?.message ?? error) }),
    );
}

// Runs in the page: whether the file on disk holds `typed` and has its sidecar.
function readBack(projectId, name, typed, done) {
  window.__TOLVANE_IPC__.invoke("get_file_content_with_json", { projectId, filePath: name }).then(
    (file) => done({ typed: file.content.includes(typed), sidecar: file.has_json }),
    (error) => done({ error: String(error?.message ?? error) }),
  );
}

const inPage = (fn) => `(${fn.toString()})(...arguments)`;

function memoryMb(pid, field) {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((entry) => entry.startsWith(`${field}:`));
  return Number(/\d+/.exec(line ?? "")?.[0] ?? 0) / 1024;
}

function webProcess() {
  const [application] = applicationPids(harness.env.XDG_RUNTIME_DIR);
  const [pid] = webProcessPids(application);
  assert.ok(pid, "the page's web process");
  return pid;
}

// A short document to stand on between the opens.
const ASIDE = "Notes.md";
// The project keeps the file shown last this long after it is shown.
const TREE_STATE_DELAY_MS = interfaceDelayMs("features/files/file_tree_controller.ts", "SAVE_DELAY_MS");

// Clicks the file in the tree and waits for its whole text on screen: the seconds it took
// and the megabytes the web process's peak rose by meanwhile, and the seconds the document
// shown before took to give way to a short one. Each open starts from a page
// loaded anew, so that none finds the memory of the one before at hand.
async function timedOpen(session, kind, name, blocks) {
  const { view, page, overlay } = KINDS[kind];
  // The page comes back on the file the project keeps as shown last, which must not be this one.
  await rowShown(session, ASIDE);
  const leaving = Date.now();
  await session.click(treeRow(ASIDE));
  await until(`${ASIDE} open`, () => session.run(`arguments[1](!!document.querySelector(arguments[0]))`, [`.document-view[data-file-path="${ASIDE}"]`]));
  const left = (Date.now() - leaving) / 1000;
  await sleep(2 * TREE_STATE_DELAY_MS);
  await session.run(`setTimeout(() => location.reload(), 0); arguments[0]()`);
  await sleep(500);
  await rowShown(session, name);
  const pid = webProcess();
  // Settled first (what the page before held given back), then the peak set back to what
  // the process holds now.
  for (let last = Infinity, now = memoryMb(pid, "VmRSS"), waited = 0; now < last - 8 && waited < 15000; waited += 1000) {
    await sleep(1000);
    [last, now] = [now, memoryMb(pid, "VmRSS")];
  }
  writeFileSync(`/proc/${pid}/clear_refs`, "5");
  const before = memoryMb(pid, "VmRSS");
  let overLimit = null;
  const started = Date.now();
  const guard = setInterval(() => {
    if (memoryMb(pid, "VmHWM") - before < MEMORY_LIMIT_MB) return;
    overLimit = (Date.now() - started) / 1000;
    clearInterval(guard);
    process.kill(pid, "SIGKILL");
  }, 100);
  try {
    await session.click(treeRow(name));
    await until(
      `${name} on screen`,
      // An ended page is no longer waited for.
      () =>
        overLimit !== null ||
        session.run(
          `const shown = document.querySelector(arguments[0] + '[data-file-path="' + arguments[1] + '"]');
           arguments[5](!!shown && !shown.querySelector(arguments[3]) && shown.querySelector(arguments[2])?.childElementCount === arguments[4])`,
          [view, name, page, overlay, blocks],
        ),
      { timeoutMs: 240000, pollMs: 50 },
    );
  } finally {
    clearInterval(guard);
  }
  if (overLimit !== null) throw new Error(`opening ${name} took the web process past ${MEMORY_LIMIT_MB} MB more in ${overLimit} s, before it was shown`);
  return { seconds: (Date.now() - started) / 1000, addedMb: memoryMb(pid, "VmHWM") - before, left };
}

// Types at the end of the open document with the keyboard and waits for its save.
async function typeAtEnd(session, kind, name, typed) {
  const { view, page } = KINDS[kind];
  const css = `${view}[data-file-path="${name}"] ${page}`;
  await session.click(`${css} > :first-child`);
  await session.type(css, DOCUMENT_END);
  await session.type(css, typed);
  await until(`the save of ${name}`, () => session.run(`arguments[1](/Auto-saved/.test(document.querySelector(arguments[0])?.textContent ?? ""))`, [`${view}[data-file-path="${name}"] .document-view__saved`]), { timeoutMs: 120000 });
}

const documentName = (kind, mb) => `Harbour ${mb} MB.${KINDS[kind].extension}`;

// What one open adds to the peak moves by a third from open to open of the same text (126 to
// 190 MB at 1 MB with its sidecar), so each figure compared is the median of this many opens.
const OPENS = 3;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The medians of OPENS opens, each figure, and how long the first took to give way.
async function repeatedOpens(session, kind, name, blocks) {
  const opens = [];
  for (let round = 0; round < OPENS; round += 1) opens.push(await timedOpen(session, kind, name, blocks));
  return { seconds: median(opens.map((open) => open.seconds)), addedMb: median(opens.map((open) => open.addedMb)), left: opens[0].left, opens };
}

async function measure(session, project, kind, mb, written) {
  const name = documentName(kind, mb);

  const figures = ({ seconds, addedMb }) => `${seconds.toFixed(2)} s, +${addedMb.toFixed(0)} MB`;
  const medians = ({ opens, ...middle }) => `${figures(middle)} (the median of ${opens.map(figures).join("; ")})`;
  // The page's first open of a text this long also grows its heaps (up to 100 MB more than the
  // next open of the same text, whether it has its sidecar or not); the opens set beside the
  // sidecar's, which come after opens of the same text too, are the next ones.
  const first = await timedOpen(session, kind, name, written.blocks);
  console.log(`${kind} ${mb} MB (${written.blocks} blocks) from another program, the page's first open of it: ${figures(first)}`);
  const outside = await repeatedOpens(session, kind, name, written.blocks);
  console.log(`${kind} ${mb} MB (${written.blocks} blocks) from another program: ${medians(outside)}`);
  const typed = ` Typed at ${mb} MB.`;
  await typeAtEnd(session, kind, name, typed);
  // A read that fails ends the wait with its answer; only a file not yet saved is waited for.
  const back = await until(`${name} on disk with its sidecar`, async () => {
    const answer = await session.run(inPage(readBack), [project.id, name, typed]);
    return answer.error !== undefined || (answer.typed && answer.sidecar) ? answer : null;
  }, { timeoutMs: 120000, pollMs: 1000 });
  assert.equal(back.error, undefined, back.error);
  if (mb === SIZES[0]) await session.shoot(`large-${kind}.png`);

  const withSidecar = await repeatedOpens(session, kind, name, written.blocks);
  console.log(`${kind} ${mb} MB with its sidecar: ${medians(withSidecar)}; the click to a short document after typing in it showed that one in ${withSidecar.left.toFixed(2)} s`);
  return { outside, withSidecar };
}

// The open of a file from another program beside the same text with its sidecar is printed;
// what is held to is that every open is shown (within the memory limit above) and that the
// largest adds at most its share of the smallest's memory (10 times for 8 times the text).
// Memory, not time: the test command runs this beside other suites, whose load the time takes in.
function checkGrowth(kind, results) {
  for (const [mb, { outside, withSidecar }] of results) {
    console.log(`${kind} ${mb} MB from another program against its sidecar: ${(outside.seconds / withSidecar.seconds).toFixed(2)}x the time, ${(outside.addedMb / Math.max(withSidecar.addedMb, 1)).toFixed(2)}x the memory`);
  }
  const smallest = results.get(SIZES[0]).outside;
  const largest = results.get(SIZES.at(-1)).outside;
  const growth = SIZES.at(-1) / SIZES[0];
  assert.ok(largest.addedMb <= growth * 1.25 * Math.max(smallest.addedMb, 50), `${kind}: +${largest.addedMb.toFixed(0)} MB at ${SIZES.at(-1)} MB, +${smallest.addedMb.toFixed(0)} MB at ${SIZES[0]} MB`);
}

async function journey(session) {
  const user = await signInNewUser(session);
  const { ok: project } = await session.invoke("create_project", { name: "Harbour Lights", userId: user.id });
  assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name: ASIDE, nodeType: "file" })).ok);
  const kinds = kindList.split(",");
  const written = new Map();
  for (const kind of kinds) {
    for (const mb of SIZES) {
      const document = await session.run(inPage(writeDocument), [project.id, documentName(kind, mb), kind, mb * 1048576]);
      assert.ok(document.blocks > 0, JSON.stringify(document));
      written.set(documentName(kind, mb), document);
    }
  }
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);

  for (const kind of kinds) {
    const results = new Map();
    for (const mb of SIZES) results.set(mb, await measure(session, project, kind, mb, written.get(documentName(kind, mb))));
    checkGrowth(kind, results);
  }
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "large-documents", journey);
  console.log("e2e large documents: all checks passed");
}, { name: "large documents window run", timeoutMs: 1500000 });
