// Watch and the storyboard video export in the real window: a chapter of two paragraphs,
// each narrated by the standard speech engine as the model store serves it (noise as long as
// the text takes to say) with the speaker's default Trim Silence, two shots
// with stills rendered on the cloud stand-in and chosen, the Watch view with both cards, the
// export dialog opened from Watch's button, the GTK save dialog answered, the run's progress
// events, and the MP4 read back by ffprobe to last as long as the dialog estimated; then the video workspace of a shot against the
// ComfyUI stand-in with a video model, a clip rendered there and chosen; that clip's file
// spoilt, the lane's failure, its cause in the program's log, and the clip stage beside the
// open side panel at 1280×800 and 1024×640.
//   node storyboard_video_e2e.mjs <program> <artefact folder> <python> <generators folder>
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { documentJson, placeRecordingPlayers, placeStoreSpeechEngine, textHash } from "./speech_fixture.mjs";
import { inOneWindow, inWindow, startComfyStandin } from "./window_session.mjs";

const [program, artefacts, python, generators] = process.argv.slice(2);
const harness = new Harness("tolvane-sbv-");

const CHAPTER = "chapter-one.md";
const PARAGRAPHS = [
  ["p_harbour1", "The lighthouse keeper climbs the stairs at dusk."],
  ["p_harbour2", "Below, the harbour lights come on one by one."],
];
const SHOTS = [
  ["p_harbour1", "The keeper on the stairs", "a lighthouse stair at dusk"],
  ["p_harbour2", "The harbour lights", "harbour lights at night"],
];

function ffprobe(file) {
  const out = execFileSync("ffprobe", ["-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:format=duration", "-of", "json", file]);
  return JSON.parse(out.toString());
}

async function setUpProject(invoke) {
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the engine loaded from the placed files", async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  assert.ok(project?.id, "project created");
  const { ok: settings, err: settingsError } = await invoke("save_project_settings", {
    input: { projectId: project.id, description: null, genre: null, targetWordCount: null, projectType: null, template: null,
      aiModel: null, aiStyle: null, enableAutoSuggestions: null, enableTts: true, enableImageGen: null,
      enableAudioEnhancement: null, editorPageWidth: null, imageDefaultPositive: null, imageDefaultNegative: null,
      imageDefaultAspectRatio: null, imageDefaultCfgScale: null, imageDefaultSteps: null, imageDefaultStyle: null },
  });
  assert.equal(settings?.enable_tts, true, `narration enabled: ${JSON.stringify(settingsError)}`);
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: CHAPTER, nodeType: "file" })).ok);
  const saved = await invoke("save_file_with_dual_format", {
    projectId: project.id, filePath: CHAPTER, jsonContent: documentJson(PARAGRAPHS), markdownContent: PARAGRAPHS.map(([, line]) => line).join("\n\n") + "\n",
  });
  assert.ok(!saved.err, `chapter saved: ${JSON.stringify(saved.err)}`);

  // The narration: one WAV per paragraph from a speaker with a built-in voice and the effects'
  // defaults, Trim Silence among them.
  const { ok: speaker, err: speakerError } = await invoke("save_speaker", {
    input: { projectId: project.id, id: null, name: "Narrator", voice: "af_heart", exaggeration: null, cfgWeight: null, mixVoice: null, mixRatio: null,
      speed: null, color: null, refAudioPath: null, fxReverbPreset: null, fxReverbMix: null, fxPresenceDb: null, fxNormalize: null, fxTrimSilence: null },
  });
  assert.ok(speaker?.id, `speaker saved: ${JSON.stringify(speakerError)}`);
  let narrationSecs = 0;
  for (const [paragraphId, text] of PARAGRAPHS) {
    const { ok: clip, err } = await invoke("generate_paragraph_tts", {
      input: { projectId: project.id, filePath: CHAPTER, paragraphId, text, textHash: textHash(text), speakerId: speaker.id },
    });
    assert.equal(clip?.status, "rendered", `${paragraphId} narrated: ${JSON.stringify(err)}`);
    // About a normal speaking rate: a second or more for a sentence of nine words.
    assert.ok(clip.durationSecs > 1 && existsSync(clip.audioFilePath), `${paragraphId} has a WAV of ${clip.durationSecs} s`);
    narrationSecs += clip.durationSecs;
  }

  // Two shots, each with a still rendered on the cloud stand-in and chosen.
  const shots = [];
  for (const [paragraphId, beat, prompt] of SHOTS) {
    const { ok: shot, err } = await invoke("create_storyboard_shot", {
      input: { projectId: project.id, filePath: CHAPTER, startParagraphId: paragraphId, endParagraphId: paragraphId, beatDescription: beat },
    });
    assert.ok(shot?.id, `shot created: ${JSON.stringify(err)}`);
    const { ok: still, err: stillError } = await invoke("generate_shot_image", { input: { projectId: project.id, shotId: shot.id, prompt, width: 1024, height: 576 } });
    assert.equal(still?.status, "rendered", `still rendered: ${JSON.stringify(stillError)}`);
    const { ok: chosen, err: chooseError } = await invoke("update_storyboard_shot", { input: { projectId: project.id, shotId: shot.id, chosenGenerationId: still.id } });
    assert.equal(chosen?.chosenGenerationId, still.id, `still chosen: ${JSON.stringify(chooseError)}`);
    shots.push(shot);
  }
  return { project, shots, narrationSecs };
}

async function journey(session, played) {
  const { run, invoke, text, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { project, shots, narrationSecs } = await setUpProject(invoke);
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}/storyboard${path}`]);
  const clickButton = (label) =>
    run(`const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
         if (button) button.click(); arguments[1](!!button);`, [label]);

  // Watch: both cards with their stills, the narration summary and the stage.
  await go("/grid");
  await until("the Watch view", async () => /Play the narration and watch your shots in sync\./.test(await text()) && /2 shots · ~<1 min narration/.test(await text()), { timeoutMs: 30000 });
  await until("both thumbnails painted", () =>
    run(`arguments[0]([...document.querySelectorAll(".watch-card img")].filter((image) => image.complete && image.naturalWidth > 0).length === 2)`));
  const cards = await run(`arguments[0]([...document.querySelectorAll(".watch-card .sb-card-name")].map((name) => name.textContent))`);
  assert.deepEqual(cards, PARAGRAPHS.map(([, line]) => line));
  await until("the first card selected", async () => (await run(`document.querySelector(".watch-card").click(); arguments[0]()`), /Edit shot/.test(await text())));
  await until("the stage image", () => run(`arguments[0]([...document.querySelectorAll(".watch-stage-image")].some((image) => image.complete && image.naturalWidth > 0))`));
  await shoot("storyboard-watch.png");

  // Play: the narration queue runs through the shared player, and the stage follows it.
  assert.ok(await run(`const play = document.querySelector('.watch-transport button[aria-label="Play"]'); play?.click(); arguments[0](!!play)`));
  await until("the first shot playing", async () => /Now playing/i.test(await text()) && /Shot 1 of 2 · ¶ 1/.test(await text()));
  await shoot("storyboard-watch-playing.png");
  await until("the second shot playing", async () => /Shot 2 of 2 · ¶ 2/.test(await text()), { timeoutMs: 20000 });
  const stage = await run(`arguments[0](document.querySelector(".watch-passage--playing")?.textContent ?? null)`);
  assert.equal(stage, PARAGRAPHS[1][1], "the stage shows the playing paragraph");
  await until("the narration done", async () => /2 shots · ~<1 min narration/.test(await text()), { timeoutMs: 20000 });
  const files = readFileSync(played, "utf8").trim().split("\n");
  assert.equal(files.length, 2, "both tracks played");

  // The export dialog opens on the app event that Watch's button emits.
  await until("the export dialog", async () => (await clickButton("Export video")) && /Export storyboard video/.test(await text()));
  await until("the dialog's summary", async () => /2 shots · ~0:0\d · 1920×1080 · H\.264 \.mp4/.test(await text()));
  await run(`const select = [...document.querySelectorAll(".ui-modal select")][0];
             Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "720p");
             select.dispatchEvent(new Event("change", { bubbles: true })); arguments[0]();`);
  await until("720p chosen", async () => /2 shots · ~0:0\d · 1280×720/.test(await text()));
  const estimate = /2 shots · ~(0:0\d) · 1280×720/.exec(await text())[1];
  console.log(`narration ${narrationSecs.toFixed(2)} s, estimated ~${estimate}`);
  await shoot("storyboard-export-dialog.png");

  // Every progress event of the run is kept by the page, so a fast encode is seen too.
  await run(`window.__videoProgress = [];
             window.__TOLVANE_IPC__.listen("video-export-progress", (event) => window.__videoProgress.push(event.payload)).then(() => arguments[0]());`);
  const output = join(harness.sandbox, "home", "harbour.mp4");
  assert.ok(await clickButton("Export…"));
  inWindow(harness.env, "Export storyboard video", ["sleep", "0.5", "key", "ctrl+a", "type", "--delay", "20", output]);
  inWindow(harness.env, "Export storyboard video", ["sleep", "0.5", "key", "Return"]);
  let shotProgress = false;
  await until("the export finished", async () => {
    const now = await text();
    if (!shotProgress && /Exporting…/.test(now)) {
      await shoot("storyboard-export-progress.png");
      shotProgress = true;
    }
    return /Exported 2 shots · 0:0\d/.test(now) || /Export storyboard video[\s\S]*(Try again)/.test(now);
  }, { timeoutMs: 120000 });
  const done = await text();
  assert.match(done, /Exported 2 shots · 0:0\d/, "the export succeeded");
  assert.ok(done.includes(`Exported 2 shots · ${estimate}`), `the export lasts the ${estimate} estimated`);
  assert.ok(done.includes(output), "the dialog names the file");
  await shoot("storyboard-export-done.png");
  const progress = await run(`arguments[0](window.__videoProgress)`);
  console.log(`progress events: ${progress.map((event) => `${event.stage} ${event.percent}`).join(", ")}`);
  assert.ok(progress.length > 0, "progress events arrived");
  const runIds = new Set(progress.map((event) => event.runId ?? null));
  assert.equal(runIds.size, 1, "one run");
  assert.notEqual([...runIds][0], null, "the events carry the run id");

  assert.ok(existsSync(output), "the MP4 is on disk");
  copyFileSync(output, join(artefacts, "storyboard-export.mp4"));
  const probed = ffprobe(output);
  const video = probed.streams.find((stream) => stream.codec_type === "video");
  assert.deepEqual([video?.width, video?.height], [1280, 720], "the frame size of 720p");
  assert.ok(probed.streams.some((stream) => stream.codec_type === "audio"), "an audio stream");
  console.log(`exported ${probed.format.duration} s: ${probed.streams.map((stream) => `${stream.codec_type} ${stream.codec_name}`).join(", ")}`);
  assert.ok(Math.abs(Number(probed.format.duration) - narrationSecs) < 0.3, `the file lasts the ${narrationSecs} s of narration`);
  assert.ok(await clickButton("Done"));

  // The video workspace of the first shot, against the ComfyUI stand-in with a video model.
  const comfy = await startComfyStandin(harness, program, ["--video-models"]);
  const { ok: comfySettings, err: comfyError } = await invoke("comfy_save_settings", {
    settings: { enabled: true, baseUrl: comfy.address, defaultWorkflowId: null, defaultVideoWorkflowId: null, minFreeBeforeRenderMb: null },
  });
  assert.equal(comfySettings?.baseUrl, comfy.address, `ComfyUI saved: ${JSON.stringify(comfyError)}`);
  assert.equal((await invoke("comfy_list_installed_models", {})).ok?.videoCapable, true, "the stand-in renders clips");
  await go(`/compose/video/${shots[0].id}`);
  // Watch probed before ComfyUI was set up; the probe runs again when the window regains focus.
  await run(`dispatchEvent(new Event("focus")); arguments[0]()`);
  await until("the video workspace", async () => /Generate video/.test(await text()) && /Image to video/.test(await text()), { timeoutMs: 30000 });
  // Section headings are set in capitals, which the page's text follows.
  const workspace = (await text()).toLowerCase();
  for (const line of ["Frames", "Start image", "Motion", "Output", "Length", "No clips yet. Pick a start image, describe the motion, and generate."]) assert.ok(workspace.includes(line.toLowerCase()), `the workspace shows "${line}"`);
  await until("the start frame painted", () => run(`arguments[0]([...document.querySelectorAll(".vid-frame-image img")].some((image) => image.complete && image.naturalWidth > 0))`));
  await until("a camera move chosen", () => clickButton("Push in"));
  await shoot("storyboard-video-workspace.png");
  assert.ok(await clickButton("Generate video"));
  const outcome = await until("the clip's render", async () => {
    const now = await text();
    if (/Use this clip/.test(now)) return "rendered";
    if (/Couldn't render the clip|The render failed|Couldn’t play this clip/.test(now)) return now.split("\n").find((line) => /Couldn|failed/.test(line));
    return null;
  }, { timeoutMs: 90000 });
  console.log(`clip render: ${outcome}`);
  // The stand-in's clip file holds a still picture, which the player refuses: the lane says so
  // and offers the file manager.
  await shoot("storyboard-video-clip.png");
  assert.equal(outcome, "rendered");
  const { ok: clips } = await invoke("list_shot_video_generations", { projectId: project.id, shotId: shots[0].id });
  assert.deepEqual(clips.map((clip) => [clip.status, clip.fps]), [["rendered", 24]]);
  assert.ok(await clickButton("Use this clip"));
  await until("the clip chosen", async () => /Chosen ✓/.test(await text()));
  const { ok: chosen } = await invoke("get_storyboard_shot", { projectId: project.id, shotId: shots[0].id });
  assert.equal(chosen.chosenVideoGenerationId, clips[0].id, "the shot's chosen clip");

  // A clip file the webview cannot play: the lane says so, and the program's log says why.
  writeFileSync(join(harness.env.TOLVANE_DATA_DIR, "projects", project.id, clips[0].videoFilePath), "not a video");
  await go("/grid");
  await go(`/compose/video/${shots[0].id}`);
  await until("the lane's failure", async () => /Couldn’t play this clip in the app\./.test(await text()), { timeoutMs: 30000 });
  const cause = await run(`arguments[0](document.querySelector(".vid-clip-error .gen-hint")?.textContent ?? "")`);
  assert.ok(cause !== "", "the lane gives the player's reason");
  // The driver starts the program, whose output is the driver's.
  const driver = harness.children.find((child) => child.spawnargs[0] === "WebKitWebDriver" && child.exitCode === null);
  await until("the cause in the program's log", () => driver.output().includes(`[VideoWorkspace] the clip ${clips[0].id} would not play: ${cause}`));

  // The clip stage with its failure beside the open side panel, on laptop screens: wide enough
  // to read, and every line of the sentence inside it.
  assert.ok(await run(`const expand = document.querySelector('button[title="Expand sidebar"]'); expand?.click(); arguments[0](!!expand)`), "the side panel opens");
  for (const [width, height] of [[1280, 800], [1024, 640]]) {
    await session.call("POST", `/session/${session.id}/window/rect`, { width, height });
    await until(`a ${width}×${height} window`, async () => (await run(`arguments[0](innerWidth)`)) === width);
    const stage = await run(`
      const stage = document.querySelector(".vid-stage");
      stage.scrollIntoView({ block: "center" });
      const box = stage.getBoundingClientRect();
      const lines = [...stage.querySelectorAll("p, button")].map((line) => {
        const inner = line.getBoundingClientRect();
        return { text: line.textContent, inside: inner.left >= box.left - 0.5 && inner.right <= box.right + 0.5 && inner.top >= box.top - 0.5 && inner.bottom <= box.bottom + 0.5,
                 unclipped: line.scrollWidth <= line.clientWidth + 1 };
      });
      const lane = stage.closest(".vid-lane").getBoundingClientRect();
      arguments[0]({ width: Math.round(box.width), height: Math.round(box.height), viewport: innerWidth, lines,
                     inLane: box.left >= lane.left - 0.5 && box.right <= lane.right + 0.5 });`);
    console.log(`clip stage at ${width}×${height} (viewport ${stage.viewport}) with the side panel open: ${stage.width}×${stage.height} px`);
    await shoot(`storyboard-video-stage-${width}x${height}.png`);
    assert.ok(stage.width >= 200, `the stage is ${stage.width} px wide at ${width}×${height}`);
    assert.ok(stage.inLane, `the stage stays inside its lane at ${width}×${height}`);
    for (const line of stage.lines) assert.ok(line.inside && line.unclipped, `"${line.text}" fits the stage at ${width}×${height}`);
  }
}

harness.run(async () => {
  placeStoreSpeechEngine(harness, python, generators);
  // Each player notes the file it was asked to play and plays for two seconds, so that Watch
  // can be seen mid-track.
  const played = placeRecordingPlayers(harness, (_name, log) => `printf '%s\\n' "$2" >> '${log}'\nsleep 2\n`);
  await inOneWindow(harness, program, artefacts, "storyboard-video", (session) => journey(session, played));
  console.log("e2e storyboard video: all checks passed");
}, { name: "storyboard video journey", timeoutMs: 300000 });
