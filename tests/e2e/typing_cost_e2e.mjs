// What one key costs in a long document, in the real application window under Xvfb with the X
// keyboard: 50 characters typed one at a time at the end of a 10 KB chapter, of longer chapters
// and of a 1 MB screenplay, each written by an agent (so with its editor form beside it). Per
// document it prints the key-to-screen time (median and 90th percentile, and the median's ratio
// to the 10 KB chapter's) and when the save lands on disk after the last key, less the save
// delay. Only that every character typed is on disk is held to: the test command runs this
// beside other suites, whose load the times take in.
//   node typing_cost_e2e.mjs <program> <artefact folder> [chapter sizes in MB, default 2,8]
import { readFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import assert from "node:assert/strict";

import { Harness, sleep, until } from "./webdriver_harness.mjs";
import { inOneWindow, interfaceDelayMs, signInNewUser } from "./window_session.mjs";
import { AGENT_KINDS, onApplicationWindow, openFromTree, sentences } from "./agent_documents.mjs";

const [program, artefacts, sizeList = "2,8"] = process.argv.slice(2);
const harness = new Harness("tolvane-typing-cost-");

// 50 characters, letters and spaces only, so that each is one key.
const PHRASE = " the tide came in over the stones and the boats li";
const KEYS_APART_MS = 100;
// The editor saves this long after the last change.
const SAVE_DELAY_MS = interfaceDelayMs("features/editor/save_controller.ts", "SAVE_DEBOUNCE_MS");

const DOCUMENTS = [
  { name: "10 KB chapter", path: "Small.md", ...AGENT_KINDS.chapter, bytes: 10 * 1024 },
  ...sizeList.split(",").map((mb) => ({ name: `${mb} MB chapter`, path: `Chapter ${mb} MB.md`, ...AGENT_KINDS.chapter, bytes: Number(mb) * 1048576 })),
  { name: "1 MB screenplay", path: "Scene.fountain", ...AGENT_KINDS.screenplay, bytes: 1048576 },
];

const now = () => performance.timeOrigin + performance.now();

// Runs in the page before a key: a promise, kept on the window, of the times (from the epoch)
// the last block first ends with `shown` in the page's document and of the frame that draws it,
// or null when it has not in 20 s.
function awaitShown(block, root, shown, done) {
  window.__typingCostShown = new Promise((resolve) => {
    const at = () => performance.timeOrigin + performance.now();
    const ended = setTimeout(() => resolve(null), 20000);
    const observer = new MutationObserver(() => {
      if (!document.querySelector(block)?.textContent.endsWith(shown)) return;
      observer.disconnect();
      clearTimeout(ended);
      const inDocument = at();
      requestAnimationFrame(() => resolve({ inDocument, onScreen: at() }));
    });
    observer.observe(document.querySelector(root), { subtree: true, childList: true, characterData: true });
  });
  done();
}

const inPage = (fn) => `(${fn.toString()})(...arguments)`;

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))];

// Key to screen is timed from outside the page: from just before xdotool is started for the key
// (so each time holds the start of xdotool and its search for the window, alike for every document) to the
// frame the page draws the character in, read on the same clock. Timed in the page from the key
// event, it would leave out the time the key waits for a page still busy with the key before.
// The time to the page's document is kept too: it leaves out the wait for the next frame, up to
// one frame's time whatever the document's size.
async function typeOneByOne(session, document) {
  const xdotool = onApplicationWindow(harness.env);
  const onScreen = [];
  const inDocument = [];
  let lastKey = 0;
  for (let n = 1; n <= PHRASE.length; n += 1) {
    await session.run(inPage(awaitShown), [document.lastBlock, document.editor, PHRASE.slice(0, n)]);
    const character = PHRASE[n - 1];
    lastKey = now();
    xdotool("key", "--delay", "0", character === " " ? "space" : character);
    const shown = await session.run(`window.__typingCostShown.then(arguments[0])`);
    assert.ok(shown !== null, `${document.name}: character ${n} of the phrase was not shown`);
    onScreen.push(shown.onScreen - lastKey);
    inDocument.push(shown.inDocument - lastKey);
    await sleep(KEYS_APART_MS);
  }
  return { onScreen, inDocument, lastKey };
}

// Writes the document as an agent does: its path on disk and its lines.
async function writeAsAgent(session, project, document) {
  const lines = sentences(document.bytes, document.word);
  const { ok: file } = await session.invoke("get_project_file_path", { projectId: project.id, filePath: document.path });
  assert.ok((await session.invoke("create_tree_node", { projectId: project.id, parentPath: null, name: document.path, nodeType: "file" })).ok, document.path);
  assert.ok((await session.invoke("save_file_with_dual_format", { projectId: project.id, filePath: document.path, ...document.write(lines) })).ok, `${document.path} written`);
  return { file, lines };
}

async function typingCost(session, document, { file, lines }) {
  await openFromTree(session, document.path, document);
  await session.click(document.lastBlock);
  onApplicationWindow(harness.env)("windowfocus", "--sync", "%1", "key", "ctrl+End");
  await sleep(500);
  const { onScreen, inDocument, lastKey } = await typeOneByOne(session, document);

  const expected = `${lines.join(document.separator)}${PHRASE}\n`;
  await until(`the save of ${document.name}`, () => readFileSync(file, "utf8") === expected, { timeoutMs: 120000, pollMs: 20 });
  const saved = now() - lastKey;
  await session.shoot(`typing-cost-${document.path}.png`);
  return { median: percentile(onScreen, 0.5), p90: percentile(onScreen, 0.9), inDocument: percentile(inDocument, 0.5), saved };
}

async function journey(session) {
  assert.equal(PHRASE.length, 50);
  const user = await signInNewUser(session);
  const { ok: project } = await session.invoke("create_project", { name: "High Tide", userId: user.id });
  const written = [];
  for (const document of DOCUMENTS) written.push(await writeAsAgent(session, project, document));
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  let baseline;
  for (const [n, document] of DOCUMENTS.entries()) {
    const { median, p90, inDocument, saved } = await typingCost(session, document, written[n]);
    baseline ??= { median, inDocument };
    console.log(
      `${document.name}: key to screen ${median.toFixed(1)} ms median (${(median / baseline.median).toFixed(2)}x the 10 KB chapter's), ${p90.toFixed(1)} ms at the 90th percentile; ` +
        `key to the page's document ${inDocument.toFixed(1)} ms median (${(inDocument / baseline.inDocument).toFixed(2)}x); ` +
        `saved ${((saved - SAVE_DELAY_MS) / 1000).toFixed(2)} s after the last key past the ${SAVE_DELAY_MS / 1000} s save delay`,
    );
  }
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "typing-cost", journey);
  console.log("e2e typing cost: all checks passed");
}, { name: "typing cost journey", timeoutMs: 850000 });
