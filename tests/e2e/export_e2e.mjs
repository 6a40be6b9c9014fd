// The export dialogs in the real window: a project with two narrated documents (the
// standard speech engine's files are generated stand-ins placed before the start, and the
// clips are spoken through the interface's commands), then, from the project header's
// Export submenu, a zip of chosen files that `unzip` accepts, the narration as an m4b whose
// chapters ffprobe reads and as a WAV file, and the PDF export's refusal on this platform.
// The GTK save dialogs are answered with xdotool.
//   node export_e2e.mjs <program> <artefact folder> <python> <generators folder>
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { documentJson, placeRecordingPlayers, placeSpeechEngine, textHash } from "./speech_fixture.mjs";
import { inOneWindow, inWindow } from "./window_session.mjs";

const [program, artefacts, python, generators] = process.argv.slice(2);
const harness = new Harness("tolvane-exp-");

const DOCUMENTS = {
  "Chapter 1.md": [["p_dock0001", "The boat is late again."], ["p_dock0002", "Gulls argue over the nets."]],
  "Chapter 2.md": [["p_tide0001", "By noon the tide has turned."]],
};
const SCRIPT = "scene.fountain";
const OUT = () => join(harness.sandbox, "home", "exports");

// Answers the GTK save dialog titled `title` with an absolute path.
function saveAs(title, path) {
  inWindow(harness.env, title, ["sleep", "0.5", "key", "ctrl+a", "type", "--delay", "20", path]);
  inWindow(harness.env, title, ["sleep", "0.5", "key", "Return"]);
}

function page(session) {
  const { run, click } = session;
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
  // Clicks the enabled button of the dialogs (or menu item, by its own label) whose text is
  // `label`; the frame's hidden panels hold buttons of the same names.
  const press = (label, css = ".ui-modal button") =>
    until(`"${label}"`, () =>
      run(`const own = (el) => (el.querySelector(".ui-menu__label")?.firstChild ?? el).textContent.trim();
           const found = [...document.querySelectorAll(arguments[1])].find((el) => own(el) === arguments[0] && !el.disabled);
           if (found) found.click();
           arguments[2](!!found);`, [label, css]));
  const exportMenu = async (entry) => {
    await click(".project-header__menu");
    await press("Export", '[role="menuitem"]');
    await press(entry, '[role="menuitem"]');
  };
  const dialogTitle = () => run(`arguments[0]([...document.querySelectorAll(".ui-modal__title")].map((t) => t.textContent))`);
  const tick = (path) =>
    until(`the box of ${path}`, () =>
      run(`const row = [...document.querySelectorAll(".export-list__row")].find((r) => r.querySelector(".export-list__path")?.textContent === arguments[0]);
           const box = row?.querySelector("input");
           if (box && !box.checked) box.click();
           arguments[1](!!box?.checked);`, [path]));
  const tab = (label) =>
    until(`the tab ${label}`, () =>
      run(`const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.startsWith(arguments[0]));
           tab?.click(); arguments[1](tab?.getAttribute("aria-selected") === "true");`, [label]));
  const closeDialog = () => click(".ui-modal__close");
  // A controlled input changed as typing does: through the value setter and an input event.
  const setField = (css, value) =>
    run(`const input = document.querySelector(arguments[0]);
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
         input.dispatchEvent(new Event("input", { bubbles: true }));
         arguments[2]();`, [css, value]);
  return { go, press, exportMenu, dialogTitle, tick, tab, closeDialog, setField };
}

async function narrate(session, project) {
  const { invoke } = session;
  const { ok: speaker, err } = await invoke("save_speaker", {
    input: { projectId: project.id, id: null, name: "Narrator", voice: "af_heart", exaggeration: null, cfgWeight: null, mixVoice: null,
      mixRatio: null, speed: null, color: null, refAudioPath: null, fxReverbPreset: null, fxReverbMix: null, fxPresenceDb: null,
      fxNormalize: null, fxTrimSilence: false },
  });
  assert.ok(speaker?.id, `speaker saved: ${JSON.stringify(err)}`);
  for (const [filePath, paragraphs] of Object.entries(DOCUMENTS)) {
    const synced = await invoke("sync_paragraph_audio", {
      projectId: project.id, filePath, paragraphs: paragraphs.map(([paragraphId, text]) => ({ paragraphId, textHash: textHash(text) })),
    });
    assert.equal(synced.ok?.length, paragraphs.length, `rows of ${filePath}: ${JSON.stringify(synced.err)}`);
    for (const [paragraphId, text] of paragraphs) {
      const { ok: row, err: spoken } = await invoke("generate_paragraph_tts", {
        input: { projectId: project.id, filePath, paragraphId, text, textHash: textHash(text), speakerId: speaker.id },
      });
      assert.equal(row?.status, "rendered", `${paragraphId} narrated: ${JSON.stringify(spoken)}`);
    }
  }
  // A pause after the first paragraph, which the preview lists and the export keeps.
  assert.ok(!(await invoke("update_pause_after", { projectId: project.id, filePath: "Chapter 1.md", paragraphId: "p_dock0001", pauseAfterSecs: 1 })).err);
}

async function exportFiles(session, ui) {
  const { text, shoot } = session;
  await ui.exportMenu("Files (.zip)");
  await until("the files dialog", async () => (await ui.dialogTitle()).includes("Export Files") && /Documents \(\.md\)/.test(await text()));
  await ui.tick("Chapter 1.md");
  await ui.tab("Scripts");
  await ui.tick(SCRIPT);
  await until("the selection across tabs", async () => /2 of 3 files selected/.test(await text()));
  await shoot("export-files-dialog.png");
  const archive = join(OUT(), "harbour.zip");
  await ui.press("Export Files");
  saveAs("Export Files", archive);
  await until("the files result", async () => /Files exported successfully/.test(await text()) && (await text()).includes(archive));
  assert.match(await text(), /2 files/);
  await shoot("export-files-result.png");
  await ui.press("Done");
  execFileSync("unzip", ["-t", archive]);
  const entries = execFileSync("unzip", ["-Z1", archive], { encoding: "utf8" }).trim().split("\n").sort();
  assert.deepEqual(entries, ["Chapter 1.md", SCRIPT]);
}

// Opens the audio dialog, chooses both documents (`chosen` runs then) and goes to the preview.
async function toAudioPreview(session, ui, chosen = async () => {}) {
  const { text } = session;
  await ui.exportMenu("Audio");
  await until("the audio dialog's files", async () => /Select files to include in your audiobook export\./.test(await text()));
  assert.ok(/2\/2 tracks/.test(await text()) && /1\/1 tracks/.test(await text()), "every track of both documents rendered");
  await ui.press("Select All");
  await until("both files chosen", async () => /2 files selected · 0:0\d/.test(await text()));
  await chosen();
  await ui.press("Preview");
  await until("the preview", async () => /3 tracks ready to preview/.test(await text()));
}

async function exportAudio(session, ui, played) {
  const { text, shoot, run } = session;
  await toAudioPreview(session, ui, () => shoot("export-audio-select.png"));
  const chapters = () => run(`arguments[0]([...document.querySelectorAll(".export-audio__chapter-name")].map((b) => b.textContent))`);
  assert.deepEqual(await chapters(), ["Chapter 1", "Chapter 2"]);
  assert.match(await text(), /1s pause/);

  // The first chapter renamed and moved after the second: both are kept for the export.
  await ui.press("Chapter 1");
  await until("the rename dialog", async () => (await ui.dialogTitle()).includes("Rename Chapter"));
  await ui.setField('input[aria-label="Chapter name"]', "Departure");
  await ui.press("Save");
  await until("the new name", async () => (await chapters())[0] === "Departure");
  await ui.press("Reorder Chapters");
  await ui.press("Move down");
  await until("the new order", async () => JSON.stringify(await chapters()) === JSON.stringify(["Chapter 2", "Departure"]));
  await ui.press("Done");

  // The preview plays the chapters in their new order through the shared player.
  await session.click('button[aria-label="Play preview"]');
  await until("the preview playing", async () => /Now Playing: Chapter 2/.test(await text()));
  await shoot("export-audio-preview.png");
  await until("the three clips played", () => existsSync(played) && readFileSync(played, "utf8").trim().split("\n").length === 3, { timeoutMs: 30000 });

  await ui.press("Export");
  await until("the formats", async () => /Choose an export format\./.test(await text()));
  await run(`document.querySelector('input[value="m4b"]').click(); arguments[0]();`);
  await ui.press("Next");
  await until("the details", async () => /Add audiobook details\./.test(await text()));
  await session.type('input[placeholder="Author name"]', "Ada Lane");
  await session.type('input[placeholder="The series or book name"]', "Harbour Road");
  await shoot("export-audio-details.png");
  const book = join(OUT(), "harbour.m4b");
  await ui.press("Export");
  saveAs("Save File", book);
  await until("the audio result", async () => /Export Complete/.test(await text()) && (await text()).includes(book), { timeoutMs: 60000 });
  await shoot("export-audio-result.png");
  await ui.press("Done");

  const probe = JSON.parse(execFileSync("ffprobe", ["-v", "error", "-show_chapters", "-show_format", "-of", "json", book], { encoding: "utf8" }));
  assert.deepEqual(probe.chapters.map((chapter) => chapter.tags?.title), ["Chapter 2", "Departure"]);
  assert.equal(probe.format.tags?.artist, "Ada Lane");
  assert.equal(probe.format.tags?.album, "Harbour Road");

  // The same narration as WAV, which asks for no details; the order is remembered.
  await toAudioPreview(session, ui);
  assert.deepEqual(await chapters(), ["Chapter 2", "Departure"]);
  await ui.press("Export");
  await run(`document.querySelector('input[value="wav"]').click(); arguments[0]();`);
  const wav = join(OUT(), "harbour.wav");
  await ui.press("Export");
  saveAs("Save File", wav);
  await until("the wav result", async () => /Export Complete/.test(await text()) && (await text()).includes(wav), { timeoutMs: 60000 });
  await ui.press("Done");
  assert.equal(readFileSync(wav).subarray(0, 4).toString("latin1"), "RIFF");
  assert.ok(statSync(wav).size > 44);
}

async function exportPdf(session, ui, project) {
  const { text, shoot, run, invoke } = session;
  await ui.exportMenu("PDF");
  await until("the PDF dialog", async () => (await ui.dialogTitle()).includes("Export as PDF") && /Select files to include in your PDF export\./.test(await text()));
  await ui.press("Select All");
  await until("the documents chosen", async () => /2 of 2 files selected/.test(await text()));
  await ui.press("Export PDF");
  saveAs("Export as PDF", join(OUT(), "harbour.pdf"));
  // This platform has no PDF renderer: the writer reads the native sentence, not an
  // invitation to try again.
  const alert = () => run(`arguments[0](document.querySelector('.ui-modal [role="alert"]')?.textContent ?? null)`);
  await until("the refusal", async () => (await alert()) !== null);
  assert.equal(await alert(), "PDF export is only supported on macOS and iOS");
  await shoot("export-pdf-refused.png");
  await ui.closeDialog();
  const { err, kind, record } = await invoke("export_pdf", { input: { projectId: project.id, filePaths: ["Chapter 1.md"], outputPath: join(OUT(), "again.pdf"), title: null } });
  assert.equal(err, "Internal error: PDF export is only supported on macOS and iOS");
  assert.equal(kind, "unavailable");
  assert.deepEqual(record, { what: "pdf_renderer" });
  assert.equal(existsSync(join(OUT(), "harbour.pdf")), false, "no PDF is written on this platform");
}

async function journey(session, played) {
  const { invoke, text } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));
  await until("the engine loaded from the placed files", async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });

  const { ok: project } = await invoke("create_project", { name: "Harbour Road", userId: user.id });
  assert.ok(project?.id, "project created");
  for (const [filePath, paragraphs] of Object.entries(DOCUMENTS)) {
    assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: filePath, nodeType: "file" })).ok);
    const saved = await invoke("save_file_with_dual_format", {
      projectId: project.id, filePath, jsonContent: documentJson(paragraphs), markdownContent: paragraphs.map(([, line]) => line).join("\n\n") + "\n",
    });
    assert.ok(!saved.err, `${filePath} saved: ${JSON.stringify(saved.err)}`);
  }
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: SCRIPT, nodeType: "file" })).ok);
  assert.ok(!(await invoke("update_file_content", { projectId: project.id, filePath: SCRIPT, content: "INT. HARBOUR - DAY\n\nThe boat docks.\n" })).err);
  await narrate(session, project);
  mkdirSync(OUT(), { recursive: true });

  const ui = page(session);
  await ui.go(`/project/${project.id}`);
  await until("the project", async () => /Harbour Road/.test(await text()));
  await exportFiles(session, ui);
  await exportAudio(session, ui, played);
  await exportPdf(session, ui, project);
}

harness.run(async () => {
  placeSpeechEngine(harness, python, generators);
  // The preview's players note each file they were asked to play.
  const played = placeRecordingPlayers(harness, (_name, log) => `printf '%s\\n' "$2" >> '${log}'\nsleep 1\n`);
  await inOneWindow(harness, program, artefacts, "export", (session) => journey(session, played));
  console.log("e2e export: all checks passed");
}, { name: "export window run", timeoutMs: 280000 });
