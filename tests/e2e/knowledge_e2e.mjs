// The project's knowledge base in the real window: a generated embedding model placed in
// the application folder's model folder, the project settings' knowledge card indexes the
// project's documents (the model loaded on first use), shows the counts it stored, and a
// search through the commands finds the passages.
//   node knowledge_e2e.mjs <program> <artefact folder> <python> <gguf-py folder> <model generator>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts, python, ggufPy, generator] = process.argv.slice(2);
const harness = new Harness("tolvane-kb-");

// A model of the knowledge base's width under both file names, so whichever this machine's
// memory prefers is there.
function installModel() {
  const folder = join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt", "probe");
  mkdirSync(folder, { recursive: true });
  const model = join(folder, "probe-4b-q4.gguf");
  const options = ["--embedding", "2560", "--layers", "1", "--head-width", "8"];
  execFileSync(python, [generator, model, ...options], { env: { ...process.env, PYTHONPATH: ggufPy }, timeout: 120000 });
  copyFileSync(model, join(folder, "probe-4b-q8.gguf"));
}

const DOCUMENTS = {
  "Chapter One.md": "# The Harbour\n\nThe boats came in at dawn, heavy with the night's catch.\n",
  "Notes.txt": "Mara keeps the lighthouse log in a tin box under the stairs.",
  "Pilot.fountain": "INT. LIGHTHOUSE - NIGHT\n\nMara climbs the stairs.\n\nMARA\nSomeone has been here.\n",
};

async function journey(session) {
  const { invoke, run, click, text, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));
  const { ok: project } = await invoke("create_project", { name: "The Harbour", userId: user.id });
  for (const [name, content] of Object.entries(DOCUMENTS)) {
    assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name, nodeType: "file" })).ok, name);
    assert.equal((await invoke("update_file_content", { projectId: project.id, filePath: name, content })).err, undefined, name);
  }
  await until("the model found on disk", async () => (await invoke("probe_status", {})).ok?.status === "downloaded");

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  await until("the project menu", () => run(`arguments[0](!!document.querySelector(".project-header__menu"))`));
  await click(".project-header__menu");
  await until("the settings entry", () =>
    run(`arguments[0]([...document.querySelectorAll("[role=menuitem]")].some((item) => item.textContent.includes("Project Settings")))`),
  );
  await run(`[...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent.includes("Project Settings")).click(); arguments[0]();`);
  await until("the knowledge card", async () => /Index Project/.test(await text()));
  await run(`[...document.querySelectorAll("button")].find((b) => b.textContent === "Index Project").click(); arguments[0]();`);
  await until("the stored counts", async () => /Files indexed\s*3/.test(await text()), { timeoutMs: 60000 });
  assert.equal((await invoke("probe_status", {})).ok?.status, "ready");
  await shoot("knowledge-indexed.png");

  const stats = (await invoke("knowledge_stats", { projectId: project.id })).ok;
  assert.equal(stats.file_count, 3, JSON.stringify(stats));
  const { ok: hits, err } = await invoke("rag_search", { projectId: project.id, query: "Who keeps the lighthouse log?", sourceType: "file", topK: 2 });
  assert.equal(err, undefined, err);
  assert.equal(hits.length, 2, JSON.stringify(hits));
  assert.ok(hits[0].distance <= hits[1].distance, "nearest first");
  // Unchanged documents are not embedded again.
  assert.equal((await invoke("index_project", { projectId: project.id })).ok, 0);
}

harness.run(async () => {
  installModel();
  await inOneWindow(harness, program, artefacts, "knowledge", journey);
  console.log("e2e knowledge: all checks passed");
}, { name: "knowledge window run", timeoutMs: 150000 });
