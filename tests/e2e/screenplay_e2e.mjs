// Writes a screenplay in the real application window under Xvfb: a new script, a scene
// typed with Enter and Tab moving between the elements, the save after the pause, and the
// script reopened from disk.
//   node screenplay_e2e.mjs <program> <artefact folder>
import { mkdirSync } from "node:fs";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { openSession, signInNewUser, startCloudStandin } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-script-");
const ENTER = "\uE007";
const TAB = "\uE004";
const PAGE = ".screenplay-page";

// Each block of the page as "kind|text", the scene number after a "#".
const blocks = (session) =>
  session.run(
    `arguments[1]([...document.querySelectorAll(arguments[0] + " > div")].map((el) => el.dataset.type + (el.dataset.sceneNumber ? "#" + el.dataset.sceneNumber : "") + "|" + el.textContent))`,
    [PAGE],
  );

async function openScript(session, projectId, path) {
  await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${projectId}`]);
  await session.click(`.frame-left-panel:not([hidden]) [role="treeitem"][data-path="${path}"] button`);
  await until("the script's page", async () => (await session.run(`arguments[1](!!document.querySelector(arguments[0]) && !document.querySelector(".script-editor__overlay"))`, [PAGE])));
}

async function writeScene(session) {
  const { invoke, type, text, shoot } = session;
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: (await signInNewUser(session)).id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "pilot.fountain", nodeType: "file" })).ok);
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "notes.txt", nodeType: "file" })).ok);
  await until("the tree", async () => {
    await session.run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
    return /pilot\.fountain/.test(await text());
  });

  // An empty script opens on one empty section.
  await openScript(session, project.id, "pilot.fountain");
  assert.deepEqual(await blocks(session), ["section|"]);
  assert.match(await text(), /SCRIPT[\s\S]*pilot\.fountain[\s\S]*0 words/);

  // Section, Enter: a scene heading; Enter: action; Enter twice: an empty action, then Tab makes it a character; Enter: dialogue.
  await type(PAGE, `ACT ONE${ENTER}INT. HOUSE - DAY${ENTER}Rain on the windows.${ENTER}${TAB}Anna${ENTER}Is anyone there?`);
  await until("the typed blocks", async () => (await blocks(session)).length === 5);
  assert.deepEqual(await blocks(session), ["section|ACT ONE", "scene-heading#1|INT. HOUSE - DAY", "action|Rain on the windows.", "character-name|Anna", "dialogue|Is anyone there?"]);

  // Saved after the pause, as Fountain text the native parser reads back.
  const expected = "# ACT ONE\n\nINT. HOUSE - DAY #1#\n\nRain on the windows.\n\n@Anna\nIs anyone there?\n";
  const started = Date.now();
  await until("the save", async () => (await invoke("get_file_content", { projectId: project.id, filePath: "pilot.fountain" })).ok?.content === expected, { timeoutMs: 10000 });
  console.log(`saved ${Date.now() - started} ms after the last keystroke`);
  // The status line follows once the save has answered.
  await until("the saved mark", async () => /Auto-saved at/.test(await text()));
  await until("the counts", async () => /14 words/.test(await text()));
  await shoot("screenplay.png");
  const { ok: withJson } = await invoke("get_file_content_with_json", { projectId: project.id, filePath: "pilot.fountain" });
  assert.equal(withJson.has_json, true);
  assert.equal(JSON.parse(withJson.json_content).content[1].type, "sceneHeading");

  // Typing and switching files at once: the switch saves without waiting for the pause.
  await type(PAGE, `${ENTER}Nobody answers.`);
  await session.click(`.frame-left-panel:not([hidden]) [role="treeitem"][data-path="notes.txt"] button`);
  await until("the switch save", async () => (await invoke("get_file_content", { projectId: project.id, filePath: "pilot.fountain" })).ok?.content === `${expected}\nNobody answers.\n`, { timeoutMs: 1500 });

  // Reopened, the script comes back block for block.
  await openScript(session, project.id, "pilot.fountain");
  assert.deepEqual(await blocks(session), ["section|ACT ONE", "scene-heading#1|INT. HOUSE - DAY", "action|Rain on the windows.", "character-name|Anna", "dialogue|Is anyone there?", "action|Nobody answers."]);

  // A script written elsewhere opens from its text, scenes renumbered in order.
  await invoke("update_file_content", { projectId: project.id, filePath: "pilot.fountain", content: "EXT. PIER - NIGHT #7#\n\nFog.\n\n.the roof\n" });
  await session.click(`.frame-left-panel:not([hidden]) [role="treeitem"][data-path="notes.txt"] button`);
  await openScript(session, project.id, "pilot.fountain");
  assert.deepEqual(await blocks(session), ["scene-heading#1|EXT. PIER - NIGHT", "action|Fog.", "scene-heading#2|the roof"]);
}

async function main() {
  await startCloudStandin(harness, program, harness.env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, program, artefacts);
  await writeScene(session).catch(async (error) => {
    await session.shoot("screenplay-failure.png").catch(() => {});
    console.error(await session.text().catch(() => "(no page text)"));
    throw error;
  });
  await session.close();
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e screenplay: all checks passed");
}, { name: "screenplay window run", timeoutMs: 120000 });
