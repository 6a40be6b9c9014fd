// ComfyUI set up from where a shot offers it, in the real window with the driver's pointer and
// keys: the shot's Output popover opens the ComfyUI settings in a dialog above it, clicks and
// typing in the dialog leave the popover open, the address is tested (the line names it and an
// edit clears it) and saved there, and Escape closes the dialog first and the popover next; the
// popover's engine switch shows and hides "Make video" at once.
//   node comfy_popover_e2e.mjs <program> <artefact folder>
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow, press, startComfyStandin } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-comfy-pop-");

const ESCAPE = "\uE00C";
const DIALOG = '[role="dialog"][aria-label="ComfyUI (beta)"]';
const FIELD = `${DIALOG} input[placeholder="http://192.168.1.20:8188"]`;
const POPOVER = ".gen-popup-panel";

async function pressEscape(session) {
  await session.call("POST", `/session/${session.id}/actions`, {
    actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: ESCAPE }, { type: "keyUp", value: ESCAPE }] }],
  });
  await session.call("DELETE", `/session/${session.id}/actions`);
}

// Which of the dialog and the popover are in the page, and whether the dialog is what a
// pointer at its middle reaches (it lies above the popover).
const layers = (session) =>
  session.run(
    `const dialog = document.querySelector(arguments[0]);
     const box = dialog?.getBoundingClientRect();
     const onTop = !!box && dialog.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
     arguments[2]({ dialog: !!dialog, popover: !!document.querySelector(arguments[1]), onTop });`,
    [DIALOG, POPOVER],
  );

async function openShot(session) {
  const { run, invoke, text } = session;
  const { ok: user } = await invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true,
  });
  assert.ok(user?.id, "registered");
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  const paragraph = "The lighthouse keeper climbs the stairs at dusk.";
  const saved = await invoke("save_file_with_dual_format", {
    projectId: project.id, filePath: "chapter-one.md", markdownContent: `${paragraph}\n`,
    jsonContent: JSON.stringify({ type: "doc", content: [{ type: "paragraph", attrs: { id: "p_keeper" }, content: [{ type: "text", text: paragraph }] }] }),
  });
  assert.ok(!saved.err, `chapter saved: ${JSON.stringify(saved.err)}`);
  const { ok: shot, err } = await invoke("create_storyboard_shot", {
    input: { projectId: project.id, filePath: "chapter-one.md", startParagraphId: "p_keeper", endParagraphId: "p_keeper", beatDescription: "The keeper reaches the lamp room" },
  });
  assert.ok(shot?.id, `shot created: ${JSON.stringify(err)}`);
  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [
    `/project/${project.id}/storyboard/compose/shot/${shot.id}`,
  ]);
  await until("the shot workspace", async () => /The keeper reaches the lamp room/.test(await text()));
}

async function journey(session, address) {
  const { run, invoke, text, type, click, shoot } = session;
  await openShot(session);
  await press(session, "Output");
  await until("the Output popover", async () => (await layers(session)).popover && /Set up ComfyUI…/.test(await text()));
  await press(session, "Set up ComfyUI…");
  await until("the ComfyUI dialog", async () => (await layers(session)).dialog);
  assert.deepEqual(await layers(session), { dialog: true, popover: true, onTop: true });
  // Nothing is set up yet: the reading of the default address says so, not the transport.
  await until("the GPU line of a fresh install", async () => /No ComfyUI address is configured\./.test(await text()));
  assert.doesNotMatch(await text(), /Couldn't connect to server/);

  // A pointer click into the address field, then typing: the popover that opened the dialog stays.
  await click(FIELD);
  await run(
    `const input = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
     input.dispatchEvent(new Event("input", { bubbles: true }));
     arguments[1]();`,
    [FIELD],
  );
  await type(FIELD, address);
  assert.deepEqual(await layers(session), { dialog: true, popover: true, onTop: true });
  await press(session, "Test connection");
  const testedLine = () => until("the connection line", async () => /ComfyUI \d[^\n]*VRAM[^\n]*free/.exec(await text())?.[0]);
  const tested = await testedLine();
  console.log(`connection test: ${tested}`);
  assert.match(tested, new RegExp(`^ComfyUI \\S+ at ${address} · `), "the line names the address it tested");
  // An edit of the address clears the line; a new test brings it back.
  await type(FIELD, " ");
  await until("the line cleared by the edit", async () => !/ComfyUI \d[^\n]*VRAM/.test(await text()), { timeoutMs: 3000 });
  await press(session, "Test connection");
  await testedLine();
  await press(session, "Save address");
  await until("the saved address", async () => (await invoke("comfy_get_settings")).ok?.baseUrl === address);
  // The GPU line follows the saved instance, not the default address it replaced.
  await until("the new instance's GPU line", async () => !/No ComfyUI address is configured\./.test(await text()));
  assert.deepEqual(await layers(session), { dialog: true, popover: true, onTop: true });
  await shoot("comfy-popover-dialog.png");

  // Escape closes the topmost layer only: the dialog, then the popover, which now offers the
  // instance that was just set up.
  await pressEscape(session);
  await until("the dialog closed", async () => !(await layers(session)).dialog);
  assert.equal((await layers(session)).popover, true, "the popover outlives its dialog");
  await until("the switch to the instance", async () => /Your ComfyUI/.test(await text()) && !/Set up ComfyUI…/.test(await text()));
  await shoot("comfy-popover-after.png");

  // The popover's own switch: the header's "Make video" follows it at once, with no focus
  // event in between (the instance renders clips; the cloud does not).
  const makeVideoShown = () =>
    run(`arguments[0]([...document.querySelectorAll(".shot-header button")].some((b) => b.textContent.trim() === "Make video"));`);
  for (const [engine, shown] of [["Your ComfyUI", true], ["Tolvane Cloud", false], ["Your ComfyUI", true]]) {
    await press(session, engine);
    await until(`"Make video" ${shown ? "shown" : "hidden"} on ${engine}`, async () => (await makeVideoShown()) === shown, { timeoutMs: 3000 });
    assert.equal((await layers(session)).popover, true, "the switch leaves the popover open");
  }
  await shoot("comfy-popover-make-video.png");
  await pressEscape(session);
  await until("the popover closed", async () => !(await layers(session)).popover);
}

harness.run(async () => {
  const comfy = await startComfyStandin(harness, program, ["--video-models"]);
  await inOneWindow(harness, program, artefacts, "comfy-popover", (session) => journey(session, comfy.address));
  console.log("e2e comfy popover: all checks passed");
}, { name: "comfy popover journey", timeoutMs: 150000 });
