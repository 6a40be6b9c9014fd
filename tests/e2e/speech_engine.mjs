// The standard speech engine's files as a download leaves them, placed in the
// application folder before the start: a tiny generated model whose work
// samples give each clip about a second of (silent) sound, and a file per
// built-in voice.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const VOICES = ["af_alloy", "af_aoede", "af_bella", "af_heart", "af_jessica", "af_kore", "af_nicole", "af_nova",
  "af_river", "af_sarah", "af_sky", "am_adam", "am_echo", "am_eric", "am_fenrir", "am_liam", "am_michael",
  "am_onyx", "am_puck", "am_santa", "bf_alice", "bf_emma", "bf_isabella", "bf_lily", "bm_daniel", "bm_fable",
  "bm_george", "bm_lewis"];
const VOICE_BYTES = 510 * 256 * 4;

export function placeSpeechEngine(harness, python, generators) {
  const folder = join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt", "zarozav");
  mkdirSync(join(folder, "voices"), { recursive: true });
  execFileSync(python, [join(generators, "make_tiny_zarozav.py"), join(folder, "zarozav-v1.0-q8.onnx"), "--work", "1000"], { timeout: 120000 });
  for (const voice of VOICES) writeFileSync(join(folder, "voices", `${voice}.bin`), Buffer.alloc(VOICE_BYTES));
}
