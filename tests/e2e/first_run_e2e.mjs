// A new user's first run in the real window, against the model store the run command's set-up
// makes (scripts/make-model-store.sh): register, press "Download all" on the home screen,
// and every local engine downloads, verifies its digests and installs. The figure-count card
// of a build given no detector digests says why it offers no download, and a voice's demo,
// fetched from the store, says which audio players to install.
//   node first_run_e2e.mjs <program> <artefact folder> <make-model-store.sh> <gguf-py folder>
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow, signInNewUser } from "./window_session.mjs";

const [program, artefacts, makeStore, ggufPy] = process.argv.slice(2);
const harness = new Harness("tolvane-first-run-");
const store = join(harness.sandbox, "model-store");
const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");

const UNAVAILABLE =
  "The figure-count check is not available in this build: it was built without the detector models' sizes and " +
  "digests, so a download of them could not be verified.";

const NO_PLAYER_FOR_DEMO =
  "Couldn't play the demo. No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.";

async function journey(session) {
  const { run, invoke, text, click, shoot } = session;
  await signInNewUser(session);
  await until("the set-up banner", async () => /4 of 4 models still need to be installed/.test(await text()));
  await shoot("first-run-home.png");

  await click(".home-banner__actions button");
  await until("every engine installed", async () => /All models installed/.test(await text()), { timeoutMs: 120000 });
  await shoot("first-run-installed.png");

  // Each engine answers from the files it downloaded, not from the banner's view of them.
  assert.equal((await invoke("zarozav_status", {})).ok?.status, "ready");
  assert.equal((await invoke("codec_check_models", {})).ok, true);
  // What landed is exactly what the store serves, file for file (each download was checked
  // against the digest the store named beside it).
  const ckpt = join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt");
  // The machine's memory picks which language and embedding files are fetched.
  const AT_LEAST = { logit: 1, probe: 1, zarozav: 29, "codec/onnx": 9 };
  for (const [folder, count] of Object.entries(AT_LEAST)) {
    const files = execFileSync("find", [".", "-type", "f"], { cwd: join(ckpt, folder), encoding: "utf8" }).split("\n").filter(Boolean);
    assert.ok(files.length >= count, `${folder} holds ${files.join(", ")}`);
    for (const file of files) {
      assert.equal(sha256(join(ckpt, folder, file)), readFileSync(join(store, folder, `${file}.sha256`), "utf8").trim(), file);
    }
  }

  const { ok: figcount } = await invoke("figcount_status", {});
  assert.equal(figcount.installed, false);
  assert.equal(figcount.unavailableReason, UNAVAILABLE);
  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`,
            ["/settings?tab=models&arm=remote"]);
  await until("the figure-count card's sentence", async () => (await text()).includes(UNAVAILABLE));
  assert.doesNotMatch(await text(), /Download models \(~350 MB\)/);

  // A voice's demo comes from the store; with no audio player on the machine the section says
  // which players to install.
  await run(`document.getElementById("models-arm-tab-local").click(); arguments[0]()`);
  await until("the demo pressed", () => run(`const play = document.querySelector('.voice-demos button[title="Play demo"]');
    const ready = !!play && !play.disabled; if (ready) play.click(); arguments[0](ready)`), { timeoutMs: 30000 });
  await until("the demo's sentence", async () => (await text()).includes(NO_PLAYER_FOR_DEMO));
  await run(`document.querySelector(".voice-demos [role=alert]").scrollIntoView({ block: "center" }); arguments[0]()`);
  await shoot("first-run-voice-demo.png");
  const demo = join("zarozav", "demos", "af_heart_demo.wav");
  assert.equal(sha256(join(ckpt, demo)), readFileSync(join(store, `${demo}.sha256`), "utf8").trim(), "the demo as the store serves it");
}

harness.run(async () => {
  execFileSync("bash", [makeStore, store, join(harness.sandbox, "detector-pins.json"), ggufPy], { timeout: 120000 });
  // A fresh machine: no audio player at all.
  harness.env.TOLVANE_AUDIO_PROGRAMS_DIR = join(harness.sandbox, "no-players");
  mkdirSync(harness.env.TOLVANE_AUDIO_PROGRAMS_DIR);
  await inOneWindow(harness, program, artefacts, "first-run", journey, { cloudArguments: ["--files", store] });
  console.log("e2e first run: all checks passed");
}, { name: "first run window run", timeoutMs: 240000 });
