// What a new user meets first, in the real window against the cloud stand-in: no update
// check on a build without an update key; "Download all" when the cloud's store holds none
// of the models (each failure named in words, the banner's download state ended), then
// again once the store holds the standard speech engine, which installs; and a new file
// whose name is taken, refused in the application's own message.
//   node first_screens_e2e.mjs <program> <artefact folder> <python> <generators folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { writeSpeechEngine } from "./speech_fixture.mjs";
import { inOneWindow, signInNewUser } from "./window_session.mjs";

const [program, artefacts, python, generators] = process.argv.slice(2);
const harness = new Harness("tolvane-first-");
const store = join(harness.sandbox, "model-store");
mkdirSync(store);

const MODELS = ["Local AI Chat", "Local AI Embedding", "Standard Text-to-Speech (29 voices)", "Enhanced Text-to-Speech"];
const NOT_IN_STORE = "The model could not be found. Please re-download it.";

const go = (run, path) =>
  run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
const buttonCss = async (run, label) =>
  run(
    `const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (button) button.dataset.e2e = arguments[0];
     arguments[1](button ? '[data-e2e="' + arguments[0] + '"]' : null)`,
    [label],
  );
const failures = (run) => run(`arguments[0]([...document.querySelectorAll(".home-banner__failures li")].map((li) => li.textContent))`);
const noBrowserAlert = async (session) => {
  await assert.rejects(session.call("GET", `/session/${session.id}/alert/text`), /no such alert/);
};

async function downloads(session) {
  const { run, invoke, text, click, shoot } = session;
  await until("the models banner", async () => /4 of 4 models still need to be installed/.test(await text()));
  await click(await until("Download all", () => buttonCss(run, "Download all · 13.1 GB")));
  await until("every download failed", async () =>
    (await failures(run)).length === 4 && !/Downloading…/.test(await text()), { timeoutMs: 60000 });
  assert.deepEqual(await failures(run), MODELS.map((label) => `${label}: ${NOT_IN_STORE}`));
  assert.doesNotMatch(await text(), /Server error|\{"error"/);
  assert.match(await text(), /Finish setup/i);
  await shoot("first-screens-downloads-failed.png");

  // Settings → Models names the same failures.
  await go(run, "/settings?tab=models&arm=local");
  await until("the failed cards", async () => (await text()).split(`Error: ${NOT_IN_STORE}`).length - 1 === 4);
  await go(run, "/");

  // The store now holds the standard speech engine: the offer starts it again and it installs.
  writeSpeechEngine(join(store, "zarozav"), python, generators);
  await click(await until("Download all again", () => buttonCss(run, "Download all · 13.1 GB")));
  await until("the standard engine ready", async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });
  await until("the other downloads ended", async () =>
    /1 of 4 models still need|3 of 4 models still need/.test(await text()) && !/Downloading…/.test(await text()), { timeoutMs: 60000 });
  assert.deepEqual(await failures(run), MODELS.filter((label) => !label.startsWith("Standard")).map((label) => `${label}: ${NOT_IN_STORE}`));
  await shoot("first-screens-download-retried.png");
}

async function takenFileName(session, user) {
  const { run, invoke, text, click, type } = session;
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: "Notes.md", nodeType: "file" })).ok);
  await go(run, `/project/${project.id}`);
  await until("the file tree", () => run(`arguments[0](!!document.querySelector('[role="treeitem"][data-path="Notes.md"]'))`));
  await click(".frame-left-panel:not([hidden]) .files-tree__add");
  await until("the new-file dialog", async () => /Add New File/.test(await text()));
  await type('input[name="node-name"]', "Notes");
  await click(await buttonCss(run, "Add File"));
  await until("the refusal", async () => /Failed to create file: File exists/.test(await text()));
  assert.doesNotMatch(await text(), /os error|Failed to create file: Failed to create file/);
  await noBrowserAlert(session);
  await session.shoot("first-screens-taken-name.png");
  await click(await buttonCss(run, "OK"));
  await until("the message closed", async () => !/Failed to create file/.test(await text()));
}

async function journey(session) {
  const user = await signInNewUser(session);
  // The build has no update verification key: nobody updates this copy from here.
  assert.equal((await session.invoke("get_install_info", {})).ok?.installSource, "none");
  const signedIn = Date.now();
  await downloads(session);
  await takenFileName(session, user);
  // The start-up update check would have run 10 s after sign-in; it never did.
  await until("the start-up check's time", () => Date.now() - signedIn > 11000, { timeoutMs: 15000 });
  assert.equal(await session.run(`arguments[0](document.querySelector(".update-banner"))`), null);
  assert.doesNotMatch(await session.text(), /verification key/);
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "first-screens", journey, { cloudArguments: ["--files", store] });
  console.log("e2e first screens: all checks passed");
}, { name: "first screens journey", timeoutMs: 200000 });
