// The speech engines on the local models page in the real window: the cloud stand-in's model
// store holds generated stand-ins for both engines' files; the page downloads the standard
// engine (which then loads and offers its voices for the chat) and the voice-cloning engine,
// and deletes the standard one again.
//   node speech_models_e2e.mjs <program> <artefact folder> <python> <generators folder> <tokenizer>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { VOICES, writeSpeechEngine } from "./speech_fixture.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts, python, generators, tokenizer] = process.argv.slice(2);
const harness = new Harness("tolvane-speech-");

const CODEC_DATA_FILES = ["speech_encoder.onnx_data", "embed_tokens.onnx_data", "language_model.onnx_data",
  "conditional_decoder.onnx_data"];

// The model store's folder: zarozav/ with the model and a file per voice, codec/onnx/ with
// the four graphs, their weight files and the tokenizer.
function fillModelStore() {
  const store = join(harness.sandbox, "model-store");
  const zarozav = join(store, "zarozav");
  writeSpeechEngine(zarozav, python, generators);
  const codec = join(store, "codec", "onnx");
  mkdirSync(codec, { recursive: true });
  execFileSync(python, [join(generators, "make_codec_models.py"), codec], { timeout: 120000 });
  // The generated graphs keep their weights inline; the store still serves every file the
  // engine's folder must hold.
  for (const file of CODEC_DATA_FILES) writeFileSync(join(codec, file), "unused weights");
  copyFileSync(tokenizer, join(codec, "tokenizer.json"));
  return store;
}

// The speech cards in view, for the screenshots.
const showSpeechCards = (run) =>
  run(`[...document.querySelectorAll("h2, h3")].find((h) => h.textContent.includes("Standard Text-to-Speech"))
         ?.scrollIntoView({ block: "start" }); arguments[0]();`);

const clickButton = (run, label) =>
  run(`const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]);
       if (button) button.click(); arguments[1](!!button);`, [label]);

async function journey(session) {
  const { invoke, run, text, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`,
            ["/settings?tab=models&arm=local"]);
  await until("the speech cards", async () => /Standard Text-to-Speech/.test(await text()) && /Enhanced Text-to-Speech/.test(await text()));
  await showSpeechCards(run);
  await shoot("speech-models-before.png");

  await until("the standard engine's download", () => clickButton(run, "Download (~100 MB)"));
  await until("the standard engine ready", async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });
  const { ok: voices } = await invoke("zarozav_list_voices", {});
  assert.deepEqual(voices, [...VOICES].sort());
  await until("the chat voice choice", async () => /Chat Voice/.test(await text()));

  await until("the voice-cloning engine's download", () => clickButton(run, "Download (~2.1 GB)"));
  await until("the voice-cloning files", async () => (await invoke("codec_check_models", {})).ok === true, { timeoutMs: 60000 });
  await showSpeechCards(run);
  await shoot("speech-models-downloaded.png");

  await run(`document.querySelector('[aria-label="More actions for Standard TTS"]').click(); arguments[0]();`);
  await until("the delete entry", () => clickButton(run, "Delete Standard TTS"));
  await until("the confirmation", async () => /Delete Standard TTS\?/.test(await text()));
  await until("the deletion", () => clickButton(run, "Delete"));
  await until("the standard engine gone", async () => (await invoke("zarozav_status", {})).ok?.status === "idle", { timeoutMs: 30000 });
  await until("its download offered again", () =>
    run(`arguments[0]([...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Download (~100 MB)"))`));
  await showSpeechCards(run);
  await shoot("speech-models-after-delete.png");
}

harness.run(async () => {
  const store = fillModelStore();
  await inOneWindow(harness, program, artefacts, "speech-models", journey, { cloudArguments: ["--files", store] });
  console.log("e2e speech models: all checks passed");
}, { name: "speech models window run", timeoutMs: 200000 });
