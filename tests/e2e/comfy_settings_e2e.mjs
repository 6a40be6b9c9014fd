// The ComfyUI settings in the real window against the image server stand-in: install the
// figure-count models, enter and test the instance's address, save it, list the instance's
// models in the create form, import a workflow file and find it in the library. The window is
// the application built with the detector pins of the model store the cloud stand-in serves;
// the stand-ins are the test build's.
//   node comfy_settings_e2e.mjs <program> <artefact folder> <workflow file> <pinned program> <model store>
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { openSession, press, startCloudStandin, startComfyStandin } from "./window_session.mjs";

const [program, artefacts, workflowFile, pinnedProgram, modelStore] = process.argv.slice(2);
const harness = new Harness("tolvane-comfy-");

// The control labelled `label`: a select's options, or a field's value.
const labelled = (session, label, read) =>
  session.run(
    `const tag = [...document.querySelectorAll("label")].find((l) => l.textContent === arguments[0]);
     const control = tag ? document.getElementById(tag.htmlFor) : null;
     arguments[2](control === null ? null : arguments[1] === "options" ? [...control.options].map((o) => o.textContent) : control.value);`,
    [label, read],
  );
const options = (session, label) => labelled(session, label, "options");

async function main() {
  const env = harness.env;
  await startCloudStandin(harness, program, env, ["--files", modelStore]);
  const comfy = await startComfyStandin(harness, program);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, pinnedProgram, artefacts);
  try {
    await journey(session, comfy.address);
  } catch (error) {
    await session.shoot("comfy-settings-failure.png").catch(() => {});
    console.error("page text at the failure:\n" + (await session.text().catch(() => "(unreadable)")));
    throw error;
  }
  await session.close();
  driver.kill();
  xvfb.kill();
}

async function journey(session, address) {
  const { run, invoke, text, type, shoot } = session;
  const { ok: user } = await invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada Lovelace", agreementsAccepted: true,
  });
  assert.ok(user?.id, "registered");
  await until("the dashboard", async () => /, Ada\./.test(await text()));

  await run(`history.pushState({}, "", "/settings"); dispatchEvent(new PopStateEvent("popstate")); arguments[0]()`);
  await until("the settings", async () => /User Profile/.test(await text()));
  await press(session, "Models");
  // The Models tab opens on the models of this machine; the ComfyUI card is a remote backend.
  await until("the local models", async () => /AI Assistant/.test(await text()) && /Enhanced Text-to-Speech/.test(await text()));
  await until("the language model's download", async () => /Download \(~10 GB\)/.test(await text()));
  await shoot("models-local.png");
  await press(session, "Remote");
  await until("the ComfyUI card", async () => /ComfyUI \(beta\)/.test(await text()) && /Figure-count check/.test(await text()));
  const fresh = await text();
  assert.match(fresh, /Needs the toggle on and a reachable address — otherwise shots keep using Tolvane Cloud\./);
  // A fresh machine has no detector models: the card offers them, and the download installs
  // both files, verified against the build's digests, and switches the check on.
  await until("the figure-count download", async () => /Download models \(~350 MB\)/.test(await text()));
  assert.doesNotMatch(fresh, /not available in this build/);
  await press(session, "Download models (~350 MB)");
  await until("the figure-count models installed", async () => /Models installed \(\d+ MB\)/.test(await text()) && /Re-roll drafts with the wrong figure count/.test(await text()), { timeoutMs: 60000 });
  const { ok: figcount } = await invoke("figcount_status", {});
  assert.equal(figcount.installed, true);
  assert.equal(figcount.enabled, true);

  // The field starts at the default local address; the stand-in's replaces it and is
  // tested as typed, before it is saved. An address nothing answers at is told first, as the
  // still and clip toasts tell it.
  const field = 'input[placeholder="http://192.168.1.20:8188"]';
  assert.equal(await labelled(session, "Instance address", "value"), "http://127.0.0.1:8188");
  const clearField = () =>
    run(
      `const input = document.querySelector(arguments[0]);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
       input.dispatchEvent(new Event("input", { bubbles: true }));
       arguments[1]();`,
      [field],
    );
  await clearField();
  await type(field, "http://127.0.0.1:1");
  await press(session, "Test connection");
  const dead = await until("the dead address's line", async () => /Could not reach http:\/\/127\.0\.0\.1:1\b[^\n]*/.exec(await text())?.[0]);
  assert.equal(
    dead,
    "Could not reach http://127.0.0.1:1. Make sure the server at that address is running and that the address in Settings is right, then try again.",
  );
  await shoot("comfy-dead-address.png");
  await clearField();
  await type(field, address);
  assert.equal(await labelled(session, "Instance address", "value"), address);
  await press(session, "Test connection");
  const tested = await until("the connection line", async () => /ComfyUI \d[^\n]*VRAM[^\n]*free/.exec(await text())?.[0]);
  console.log(`connection test: ${tested}`);
  assert.equal((await invoke("comfy_get_settings")).ok.baseUrl, "http://127.0.0.1:8188");
  await press(session, "Save address");
  await until("the saved address", async () => (await invoke("comfy_get_settings")).ok?.baseUrl === address);
  await until("the save button gone", async () => !/Save address/.test(await text()));

  // The create form lists what the instance has installed and proposes its FLUX.2 files.
  await press(session, "Create workflow");
  await until("the instance's models", async () => /Create a workflow/.test(await text()) && (await options(session, "VAE")) !== null);
  assert.deepEqual(await options(session, "Diffusion model (UNET)"), ["flux2-dev-fp8.safetensors"]);
  assert.deepEqual(await options(session, "Text encoder"), ["mistral_3_small_flux2_fp8.safetensors"]);
  assert.deepEqual(await options(session, "Speed LoRA"), ["None", "flux2-turbo-lora.safetensors"]);
  assert.equal(await labelled(session, "Name", "value"), "FLUX.2 — text to image");
  await shoot("comfy-create-form.png");
  await press(session, "Cancel");

  // A workflow exported from ComfyUI, picked in the file chooser.
  const picked = join(harness.sandbox, "home", "Harbour stills.api.json");
  copyFileSync(workflowFile, picked);
  await type('input[type="file"]', picked);
  await until("the import message", async () => /Imported "Harbour stills"/.test(await text()));
  const rows = await run(`arguments[0]([...document.querySelectorAll(".comfy-workflow__name")].map((n) => n.textContent))`);
  assert.ok(rows.includes("Harbour stills"), `library rows: ${rows.join(", ")}`);
  const { ok: library } = await invoke("comfy_list_workflows");
  assert.ok(library.some((flow) => flow.name === "Harbour stills" && flow.builtin !== true));
  // The panel's top line (the import's message) to the top, with the new row below it.
  await run(`document.querySelector(".comfy-panel > .comfy-line--ok").scrollIntoView({ block: "start" }); arguments[0]()`);
  await shoot("comfy-settings.png");
}

harness.run(async () => {
  await main();
  console.log("e2e comfy settings: all checks passed");
}, { name: "comfy settings journey", timeoutMs: 150000 });
