// The page's web process ends while the window shows a document (killed by its process id,
// as a crash or the kernel's memory killer would): the window loads the interface again on
// its own, in the same application process, and within a few seconds the same document,
// for the user still signed in, takes typing that is saved.
//   node web_process_e2e.mjs <program> <artefact folder>
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { applicationPids, openSession, signInNewUser, startCloudStandin, webProcessPids } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-webprocess-");

const EDITOR = ".editor-content";
const TEXT = "The lighthouse keeper counted the ships.";

// Screen coordinates of the end of the document's first line, read while the driver still
// sees the page: the window's place on the display plus the line's place in the page.
async function firstLineEnd(session) {
  const { x, y } = await session.call("GET", `/session/${session.id}/window/rect`);
  const line = await session.run(
    `const r = document.querySelector(arguments[0] + " > p").getBoundingClientRect();
     arguments[1]({ x: r.left + r.width / 2, y: r.top + r.height / 2 })`,
    [EDITOR],
  );
  return { x: Math.round(x + line.x), y: Math.round(y + line.y) };
}

// The driver ends its session with the page that crashed, so the window is then reached as a
// person reaches it: the pointer and the keyboard of the display.
const xdotool = (...args) => execFileSync("xdotool", args, { env: harness.env, timeout: 10000 });

async function journey(session) {
  const { run, invoke } = session;
  const user = await signInNewUser(session);
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "Keeper.md", nodeType: "file" })).ok);
  assert.ok((await invoke("update_file_content", { projectId: project.id, filePath: "Keeper.md", content: TEXT + "\n" })).ok);
  const { ok: file } = await invoke("get_project_file_path", { projectId: project.id, filePath: "Keeper.md" });

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  await until("the tree", () => run(`arguments[0](!!document.querySelector('[role="treeitem"][data-path="Keeper.md"] button'))`));
  await session.click('.frame-left-panel:not([hidden]) [role="treeitem"][data-path="Keeper.md"] button');
  await until("the document", () =>
    run(`const view = document.querySelector(".document-view");
         arguments[3](view?.dataset.filePath === arguments[0] && view.querySelector(arguments[1])?.textContent === arguments[2])`,
        ["Keeper.md", EDITOR, TEXT]));
  const lineEnd = await firstLineEnd(session);
  await session.shoot("web-process-before.png");

  const [application] = applicationPids(harness.env.XDG_RUNTIME_DIR);
  const [webProcess] = webProcessPids(application);
  assert.ok(webProcess, "the page's web process");
  process.kill(webProcess, "SIGKILL");
  const killed = Date.now();

  // The window answers again: the same document takes typing, and the native side saves it,
  // which it does only for a signed-in user's open document.
  await until("a new web process", () => webProcessPids(application).some((pid) => pid !== webProcess), { timeoutMs: 10000 });
  const typed = " Safe harbour.";
  await until("the document taking typing again", async () => {
    xdotool("mousemove", String(lineEnd.x), String(lineEnd.y), "click", "1");
    xdotool("key", "End");
    xdotool("type", "--delay", "20", typed);
    await until("the save", () => readFileSync(file, "utf8").startsWith(TEXT + typed), { timeoutMs: 3000 });
    return true;
  }, { timeoutMs: 15000, pollMs: 500 });
  const back = Date.now() - killed;
  console.log(`the window took typing into its document again ${back} ms after its web process was killed`);
  assert.ok(back < 15000);
  assert.deepEqual(applicationPids(harness.env.XDG_RUNTIME_DIR), [application], "the same application process");
  execFileSync("import", ["-window", "root", join(artefacts, "web-process-restored.png")], { env: harness.env, timeout: 10000 });
}

// The driver's session is gone with the crashed page; the journey's end closes what is left.
async function inOneCrashingWindow() {
  await startCloudStandin(harness, program, harness.env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, program, artefacts);
  await journey(session);
  await session.close();
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await inOneCrashingWindow();
  console.log("e2e web process: all checks passed");
}, { name: "web process journey", timeoutMs: 150000 });
