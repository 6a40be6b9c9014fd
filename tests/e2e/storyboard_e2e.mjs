// A storyboard still in the real window against the cloud stand-in: a chapter with two
// paragraphs, a shot anchored to them, a still generated through the interface's command
// (the stand-in draws the prompt's words), its file, thumbnail and rendered row, and the
// storyboard's shots view listing the chapter with the shot, then its library, its style bible
// and a character's workspace with a reference image generated the same way.
//   node storyboard_e2e.mjs <program> <artefact folder>
import { copyFileSync, existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-sb-");

const CHAPTER = "chapter-one.md";
const PARAGRAPHS = [
  ["p_harbour1", "The lighthouse keeper climbs the stairs at dusk."],
  ["p_harbour2", "Below, the harbour lights come on one by one."],
];

function chapterJson() {
  return JSON.stringify({
    type: "doc",
    content: PARAGRAPHS.map(([id, text]) => ({ type: "paragraph", attrs: { id }, content: [{ type: "text", text }] })),
  });
}

async function journey(session) {
  const { run, invoke, text, shoot } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true,
  });
  assert.ok(user?.id, "registered");
  const { ok: project } = await invoke("create_project", { name: "Harbour Lights", userId: user.id });
  assert.ok(project?.id, "project created");
  const markdown = PARAGRAPHS.map(([, line]) => line).join("\n\n") + "\n";
  const saved = await invoke("save_file_with_dual_format", {
    projectId: project.id, filePath: CHAPTER, jsonContent: chapterJson(), markdownContent: markdown,
  });
  assert.ok(!saved.error, `chapter saved: ${saved.error}`);
  const { ok: shot, error: shotError } = await invoke("create_storyboard_shot", {
    input: {
      projectId: project.id, filePath: CHAPTER, startParagraphId: PARAGRAPHS[0][0], endParagraphId: PARAGRAPHS[1][0],
      beatDescription: "The keeper reaches the lamp room",
    },
  });
  assert.ok(shot?.id, `shot created: ${shotError}`);

  // The still: the interface's own command, on the cloud route (no ComfyUI is set up).
  const started = Date.now();
  const { ok: row, error } = await invoke("generate_shot_image", {
    input: { projectId: project.id, shotId: shot.id, prompt: "  a lighthouse at dusk  ", width: 1024, height: 576 },
  });
  assert.ok(row, `generated: ${error}`);
  console.log(`still generated in ${Date.now() - started} ms`);
  assert.equal(row.status, "rendered");
  assert.equal(row.backend, "cloud");
  assert.equal(row.promptUsed, "a lighthouse at dusk");
  // The stand-in answers the size it was asked for: 1024 × 576 is landscape, so 1536 × 1024.
  assert.deepEqual([row.width, row.height], [1536, 1024]);
  const { ok: chapterPath } = await invoke("get_project_file_path", { projectId: project.id, filePath: CHAPTER });
  const shotDir = join(dirname(chapterPath), ".studio", "storyboard", "shots", shot.id);
  const still = join(shotDir, `${row.id}.png`);
  assert.ok(existsSync(still), "the still is on disk");
  assert.ok(existsSync(join(shotDir, `${row.id}.thumb.jpg`)), "its thumbnail is beside it");
  assert.equal(readFileSync(still).length, row.fileSize);
  copyFileSync(still, join(artefacts, "storyboard-still.png"));
  const { ok: listed } = await invoke("list_shot_generations", { projectId: project.id, shotId: shot.id });
  assert.deepEqual(listed.map((entry) => [entry.id, entry.status]), [[row.id, "rendered"]]);

  // A character with a reference image generated through the interface's command: the
  // first image of the version is starred and labelled "primary".
  const { ok: asset, error: assetError } = await invoke("create_asset", {
    input: { projectId: project.id, assetType: "character", name: "The keeper", visualReferencePrompt: "an old lighthouse keeper" },
  });
  assert.ok(asset?.id, `asset created: ${assetError}`);
  const { ok: reference, error: referenceError } = await invoke("generate_asset_reference", {
    input: { projectId: project.id, assetVersionId: asset.currentVersionId },
  });
  assert.ok(reference, `reference generated: ${referenceError}`);
  assert.deepEqual([reference.status, reference.label, reference.starred], ["rendered", "primary", true]);
  // The storyboard's shots view lists the chapter and its shot.
  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [
    `/project/${project.id}/storyboard`,
  ]);
  await until("the shots view", async () => /The keeper reaches the lamp room/.test(await text()));
  await shoot("storyboard-shots.png");

  // The shot's workspace shows the still it rendered.
  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [
    `/project/${project.id}/storyboard/compose/shot/${shot.id}`,
  ]);
  await until("the shot workspace with its still", () =>
    run(`arguments[0]([...document.images].some((image) => image.complete && image.naturalWidth > 0))`),
  );
  await shoot("storyboard-shot.png");

  // The library and the style bible of the same project.
  const go = (path) => run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [
    `/project/${project.id}/storyboard${path}`,
  ]);
  await go("/library");
  await until("the library", async () => /Library/.test(await text()) && !/not part of this build/.test(await text()));
  await shoot("storyboard-library.png");
  await go("/style");
  await until("the style bible", async () => /Style bible/.test(await text()) && !/not part of this build/.test(await text()));
  await shoot("storyboard-style.png");

  await go(`/compose/asset/${asset.id}`);
  await until("the asset workspace with its image", () =>
    run(`arguments[0]([...document.images].some((image) => image.complete && image.naturalWidth > 0))`),
  );
  await shoot("storyboard-asset.png");
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "storyboard", journey);
  console.log("e2e storyboard: all checks passed");
}, { name: "storyboard journey", timeoutMs: 150000 });
