// A document narrated in the real window: the standard speech engine's files (generated
// stand-ins) lie in the application folder before the start, the writer creates a speaker
// with a built-in voice in the audio panel (a recording too short to clone from is refused
// as the writer's input, in its sentence), narrates both paragraphs from the audio editor,
// plays them through the play-all player (the system players are scripts of the run that
// record what they were asked to play) and once more with no player left, gives a paragraph
// a spoken text of its own (the clip stays current) and then changes the paragraph in the
// text editor, which leaves its clip stale.
//   node narration_e2e.mjs <program> <artefact folder> <python> <generators folder>
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { documentJson, placeRecordingPlayers, placeSpeechEngine } from "./speech_fixture.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts, python, generators] = process.argv.slice(2);
const harness = new Harness("tolvane-narr-");

// A 16-bit mono WAV file of silence.
function silentWav(rate, seconds) {
  const data = rate * seconds * 2;
  const wav = Buffer.alloc(44 + data);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + data, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(data, 40);
  return wav;
}

const NO_PLAYER = "No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.";
const DOCUMENT = "Chapter 1.md";
const PARAGRAPHS = [
  ["p_river0001", "The ferry leaves at dawn."],
  ["p_river0002", "Nobody waves from the pier."],
];
const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
const EDITOR = ".editor-content";
const KEY = { end: "\uE010" };

function page(session, project) {
  const { run, invoke } = session;
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [path]);
  const clickButton = (label, scope = "body") =>
    run(`const button = [...document.querySelector(arguments[1]).querySelectorAll("button")]
           .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
         if (button) button.click(); arguments[2](!!button);`, [label, scope]);
  const clickLabelled = (label) =>
    run(`const button = document.querySelector(arguments[0]); if (button && !button.disabled) button.click(); arguments[1](!!button && !button.disabled);`,
        [`button[aria-label="${label}"]`]);
  // A controlled select changed as a person's choice does: through the value setter and a change event.
  const choose = (css, value) =>
    run(`const select = document.querySelector(arguments[0]);
         if (select) {
           Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
           select.dispatchEvent(new Event("change", { bubbles: true }));
         }
         arguments[2](select?.value === arguments[1]);`, [css, value]);
  // Each card: its paragraph id, title, text box, whether it shows the stale mark and a clip.
  const cards = () =>
    run(`arguments[0]([...document.querySelectorAll(".narration-card")].map((card) => ({
           id: card.dataset.laneId,
           text: card.querySelector("textarea")?.value ?? null,
           stale: !!card.querySelector(".narration-card__stale"),
           clip: !!card.querySelector(".narration-card__clip"),
           generating: !!card.querySelector(".narration-card__generating"),
           reset: !!card.querySelector('[aria-label="Reset text to match source & Delete Audio"]'),
         })))`);
  const rows = async () => {
    const { ok, err } = await invoke("list_paragraph_audio", { projectId: project.id, filePath: DOCUMENT });
    assert.ok(ok, `paragraph audio listed: ${JSON.stringify(err)}`);
    return Object.fromEntries(ok.map((row) => [row.paragraphId, row]));
  };
  const playAllStatus = () => run(`arguments[0](document.querySelector(".play-all__status")?.textContent ?? null)`);
  return { go, clickButton, clickLabelled, choose, cards, rows, playAllStatus };
}

async function journey(session, played) {
  const { invoke, run, text, shoot, click, type } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));
  await until("the engine loaded from the placed files", async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });

  const { ok: project } = await invoke("create_project", { name: "River Crossing", userId: user.id });
  assert.ok(project?.id, "project created");
  const { ok: settings, err: settingsError } = await invoke("save_project_settings", {
    input: { projectId: project.id, description: null, genre: null, targetWordCount: null, projectType: null, template: null,
      aiModel: null, aiStyle: null, enableAutoSuggestions: null, enableTts: true, enableImageGen: null,
      enableAudioEnhancement: null, editorPageWidth: null, imageDefaultPositive: null, imageDefaultNegative: null,
      imageDefaultAspectRatio: null, imageDefaultCfgScale: null, imageDefaultSteps: null, imageDefaultStyle: null },
  });
  assert.equal(settings?.enable_tts, true, `narration enabled: ${JSON.stringify(settingsError)}`);
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: DOCUMENT, nodeType: "file" })).ok);
  const saved = await invoke("save_file_with_dual_format", {
    projectId: project.id, filePath: DOCUMENT, jsonContent: documentJson(PARAGRAPHS),
    markdownContent: PARAGRAPHS.map(([, line]) => line).join("\n\n") + "\n",
  });
  assert.ok(!saved.err, `document saved: ${JSON.stringify(saved.err)}`);

  const ui = page(session, project);
  await ui.go(`/project/${project.id}`);
  const row = `${TREE} [role="treeitem"][data-path="${DOCUMENT}"] button`;
  await until("the document's row", () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [row]));
  await click(row);
  await until("the text editor", () => run(`arguments[1](document.querySelector(".document-view")?.dataset.filePath === arguments[0] && !!document.querySelector(".editor-content p"))`, [DOCUMENT]));
  await until("the audio mode", () => ui.clickLabelled("Audio editor"));
  await until("two paragraph cards", async () => (await ui.cards()).length === 2);
  assert.deepEqual((await ui.cards()).map(({ id, text: spoken }) => [id, spoken]), PARAGRAPHS);
  assert.equal(await ui.playAllStatus(), "No audio rendered yet");
  // The play-all controls under the file tree are in sight without scrolling.
  const controls = await run(`const box = document.querySelector(".play-all").getBoundingClientRect(); arguments[0]([box.top, box.bottom, innerHeight])`);
  assert.ok(controls[0] >= 0 && controls[1] <= controls[2], `play-all controls at ${controls}`);
  await shoot("narration-audio-mode.png");

  // No speaker yet: a card offers to create one, which opens the voice settings.
  await until("the card's offer of a voice", () => ui.clickButton("Create New Voice"));
  await until("the speaker form", async () => /Voice Settings/.test(await text()) && !!(await run(`arguments[0](!!document.querySelector('input[aria-label="Name"]'))`)));
  await type('input[aria-label="Name"]', "Narrator");
  await until("the built-in voice chosen", () => ui.choose('select[aria-label="Voice"]', "af_heart"));
  // The clips are silent: trimming would leave nothing to play.
  await until("silence kept", () =>
    run(`const row = [...document.querySelectorAll(".speaker-form .ui-switch-row")].find((r) => r.textContent.includes("Trim Silence"));
         const toggle = row?.querySelector('[role="switch"]');
         if (toggle?.getAttribute("aria-checked") === "true") toggle.click();
         arguments[0](toggle?.getAttribute("aria-checked") === "false");`));
  await shoot("narration-speaker-form.png");
  await until("the speaker created", () => ui.clickButton("Create Speaker"));
  await until("the saved speaker", async () => (await invoke("list_speakers", { projectId: project.id })).ok?.length === 1);
  const [speaker] = (await invoke("list_speakers", { projectId: project.id })).ok;
  assert.equal(speaker.name, "Narrator");
  assert.equal(speaker.voice, "af_heart");
  assert.equal(speaker.fxTrimSilence, false);

  // A recording too short to clone a voice from is refused as the user's own input, in its sentence.
  const shortTake = join(harness.sandbox, "short take.wav");
  writeFileSync(shortTake, silentWav(8000, 1));
  assert.deepEqual(await invoke("validate_ref_audio", { path: shortTake }), {
    err: "Audio is too short (1.0s). Minimum is 5 seconds.",
    kind: "invalid_input",
    plain: false,
  });

  // Both paragraphs narrated from their cards with the new speaker.
  await until("the cards' generate buttons", async () =>
    (await run(`arguments[0]([...document.querySelectorAll(".narration-card button")].filter((b) => b.textContent.includes("Generate Audio")).length)`)) === 2);
  await run(`[...document.querySelectorAll(".narration-card button")].filter((b) => b.textContent.includes("Generate Audio")).forEach((b) => b.click()); arguments[0]();`);
  await until("both clips rendered", async () => Object.values(await ui.rows()).filter((r) => r.status === "rendered").length === 2, { timeoutMs: 90000 });
  await until("both clips shown", async () => (await ui.cards()).every((card) => card.clip && !card.generating));
  const rendered = await ui.rows();
  for (const [id] of PARAGRAPHS) {
    assert.equal(rendered[id].speakerId, speaker.id, `${id} spoken by the speaker`);
    assert.ok(rendered[id].audioFilePath, `${id} has a clip`);
    assert.ok(rendered[id].durationSecs > 0, `${id} has a length: ${rendered[id].durationSecs}`);
  }
  assert.notEqual(rendered[PARAGRAPHS[0][0]].audioFilePath, rendered[PARAGRAPHS[1][0]].audioFilePath);
  await until("the play-all queue", async () => (await ui.playAllStatus()) === "2 tracks ready");
  await shoot("narration-rendered.png");

  // Play all: one playback per clip, in document order, each a WAV file.
  await until("play all started", () => ui.clickButton("Play All", ".play-all"));
  await until("the second track playing", async () => (await ui.playAllStatus()) === "Track 2 of 2");
  const playing = await run(`arguments[0]([...document.querySelectorAll(".narration-card--playing")].map((card) => card.dataset.laneId))`);
  assert.deepEqual(playing, [PARAGRAPHS[1][0]]);
  await shoot("narration-playing.png");
  await until("both clips played", () => existsSync(played) && readFileSync(played, "utf8").trim().split("\n").length === 2, { timeoutMs: 30000 });
  await until("the player idle again", async () => (await ui.playAllStatus()) === "2 tracks ready");
  const playbacks = readFileSync(played, "utf8").trim().split("\n").map((line) => line.split("\t"));
  assert.deepEqual(playbacks.map(([player, , kind]) => [player, kind]), [["pw-play", "wav"], ["pw-play", "wav"]]);
  assert.deepEqual(playbacks.map(([, file]) => basename(file)), PARAGRAPHS.map(([id]) => basename(rendered[id].audioFilePath)));
  await shoot("narration-played.png");

  // No player installed (as on a fresh machine): Play All names the players to install, as
  // "Test voice" does, and the panel is idle again.
  for (const name of ["pw-play", "aplay", "paplay"]) rmSync(join(harness.env.TOLVANE_AUDIO_PROGRAMS_DIR, name));
  await until("play all pressed", () => ui.clickButton("Play All", ".play-all"));
  await until("the players named", async () => (await text()).includes(NO_PLAYER));
  await until("the player idle without a player", async () => (await ui.playAllStatus()) === "2 tracks ready");
  assert.ok(await run(`arguments[0]([...document.querySelectorAll(".play-all button")].some((b) => b.textContent.trim() === "Play All" && !b.disabled))`), "Play All offered again");
  await shoot("narration-no-player.png");

  // A spoken text of the card's own: stored as the override, the clip stays current.
  const [firstId, firstText] = PARAGRAPHS[0];
  const spoken = `${firstText} Slowly.`;
  await type(`.narration-card[data-lane-id="${firstId}"] textarea`, KEY.end + " Slowly.");
  await run(`document.querySelector(arguments[0]).blur(); arguments[1]();`, [`.narration-card[data-lane-id="${firstId}"] textarea`]);
  await until("the override stored", async () => (await ui.rows())[firstId].overrideText === spoken);
  assert.equal((await ui.rows())[firstId].status, "rendered");
  const [withOverride] = await ui.cards();
  assert.deepEqual([withOverride.text, withOverride.stale, withOverride.clip, withOverride.reset], [spoken, false, true, true]);
  await shoot("narration-spoken-text.png");

  // The second paragraph changed in the text editor: its clip no longer matches the text.
  const [secondId, secondText] = PARAGRAPHS[1];
  await until("the text mode", () => ui.clickLabelled("Text editor"));
  // A click made just after typing into the card may wait for the keys before it: the
  // paragraph is clicked once the text editor shows it.
  const secondParagraph = `${EDITOR} p:nth-of-type(2)`;
  await until("the text editor shown", () =>
    run(`const paragraph = document.querySelector(arguments[0]); arguments[1](paragraph !== null && paragraph.getClientRects().length > 0);`, [secondParagraph]));
  await click(secondParagraph);
  await type(EDITOR, KEY.end + " Not even the dog.");
  await until("the text saved", async () =>
    (await run(`arguments[0](document.querySelector(".document-view__footer")?.dataset.saveState ?? null)`)) === "saved", { timeoutMs: 10000 });
  await until("the audio mode again", () => ui.clickLabelled("Audio editor"));
  await until("the second clip stale", async () => (await ui.cards())[1]?.stale === true);
  // The card keeps the text its clip speaks and offers the reset to the new one.
  const after = await ui.cards();
  assert.deepEqual(after.map(({ stale, clip, reset }) => [stale, clip, reset]), [[false, true, true], [true, true, true]]);
  assert.equal(after[1].text, secondText);
  const staleRows = await ui.rows();
  assert.equal(staleRows[secondId].status, "stale");
  assert.equal(staleRows[secondId].overrideText, secondText);
  assert.equal(staleRows[secondId].audioFilePath, rendered[secondId].audioFilePath, "the stale clip is kept");
  assert.equal(staleRows[firstId].status, "rendered");
  await shoot("narration-stale.png");
}

harness.run(async () => {
  placeSpeechEngine(harness, python, generators);
  // Each player notes its name, the file and whether it is a WAV file, and plays for a second,
  // so that the window can be seen mid-track.
  const played = placeRecordingPlayers(harness, (name, log) => `file="$2"
kind=other
[ "$(head -c 4 "$file")" = RIFF ] && kind=wav
printf '%s\\t%s\\t%s\\n' "${name}" "$file" "$kind" >> '${log}'
sleep 1
`);
  await inOneWindow(harness, program, artefacts, "narration", (session) => journey(session, played));
  console.log("e2e narration: all checks passed");
}, { name: "narration window run", timeoutMs: 220000 });
