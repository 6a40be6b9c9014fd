// What the journeys with narration share: the standard speech engine's folder as a download
// leaves it (generated stand-ins for the model and the voices), system players that record
// what they were asked to play, and the document forms that narration is keyed by.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const VOICES = ["af_alloy", "af_aoede", "af_bella", "af_heart", "af_jessica", "af_kore", "af_nicole", "af_nova",
  "af_river", "af_sarah", "af_sky", "am_adam", "am_echo", "am_eric", "am_fenrir", "am_liam", "am_michael",
  "am_onyx", "am_puck", "am_santa", "bf_alice", "bf_emma", "bf_isabella", "bf_lily", "bm_daniel", "bm_fable",
  "bm_george", "bm_lewis"];
export const VOICE_BYTES = 510 * 256 * 4;

// The model and a file per built-in voice in `folder`; `options` go to the model's generator.
export function writeSpeechEngine(folder, python, generators, options = []) {
  mkdirSync(join(folder, "voices"), { recursive: true });
  execFileSync(python, [join(generators, "make_tiny_zarozav.py"), join(folder, "zarozav-v1.0-q8.onnx"), ...options], { timeout: 120000 });
  for (const voice of VOICES) writeFileSync(join(folder, "voices", `${voice}.bin`), Buffer.alloc(VOICE_BYTES));
}

const engineFolder = (harness) => join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt", "zarozav");

// The engine placed in the application's data folder; each clip lasts about a second (of silence).
export function placeSpeechEngine(harness, python, generators) {
  writeSpeechEngine(engineFolder(harness), python, generators, ["--work", "1000"]);
}

// The engine as the model store that the set-up makes serves it: noise as long as the text
// takes to say.
export function placeStoreSpeechEngine(harness, python, generators) {
  writeSpeechEngine(engineFolder(harness), python, generators, ["--speech"]);
}

// pw-play, aplay and paplay as scripts of the run, found through TOLVANE_AUDIO_PROGRAMS_DIR:
// each runs `body(name, log)` (shell text; the file to play is "$2") and the log's path is
// returned.
export function placeRecordingPlayers(harness, body) {
  const folder = join(harness.sandbox, "players");
  const played = join(harness.sandbox, "played.log");
  mkdirSync(folder);
  for (const name of ["pw-play", "aplay", "paplay"]) {
    const script = join(folder, name);
    writeFileSync(script, `#!/bin/sh\n${body(name, played)}`);
    chmodSync(script, 0o755);
  }
  harness.env.TOLVANE_AUDIO_PROGRAMS_DIR = folder;
  return played;
}

// The hash a paragraph's narration row is keyed by.
export const textHash = (text) => createHash("sha256").update(text.trim()).digest("hex").slice(0, 8);

// The editor's document of [id, text] paragraphs.
export function documentJson(paragraphs) {
  return JSON.stringify({
    type: "doc",
    content: paragraphs.map(([id, text]) => ({ type: "paragraph", attrs: { id }, content: [{ type: "text", text }] })),
  });
}
