// The home screen and the project wizard in the real window: sign in, create a project
// through the wizard, find it on the dashboard, and time the dashboard's first paint
// with two hundred projects; then start again with a file where the data folder goes.
//   node home_e2e.mjs <program> <artefact folder>
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow, openSession, runningWith } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-home-");
const MANY = 200;
const FIRST_BATCH = 24;

// Client-side navigation, as a link click does it, without reloading the page.
const go = (run, path) =>
  run(`history.pushState({}, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]()`, [path]);

const clickButton = (run, label) =>
  run(
    `const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]);
     const enabled = !!button && !button.disabled;
     if (enabled) button.click();
     arguments[1](enabled)`,
    [label],
  );

async function createThroughWizard(session) {
  const { run, text, type, click, shoot } = session;
  await click(".home-project--new");
  await until("the wizard", async () => /Choose Your Template/.test(await text()));
  await click('[data-template="screenplay"]');
  await until("the screenplay preview", async () => /Scene 1\.fountain/.test(await text()));
  await shoot("wizard.png");
  assert.equal(await clickButton(run, "Next"), true);
  await until("the details step", async () => /Project Details/.test(await text()));
  // The name is required: Next stays disabled until it is given.
  assert.equal(await run(`arguments[0]([...document.querySelectorAll("button")].find((b) => b.textContent === "Next").disabled)`), true);
  await type('input[placeholder="Enter project name..."]', "Harbour Lights");
  assert.equal(await clickButton(run, "Next"), true);
  await until("the writing step", async () => /Configure your writing style/.test(await text()));
  await click(".wizard-styles .wizard-option");
  assert.equal(await clickButton(run, "Next"), true);
  await until("the review", async () => /Ready to Create/.test(await text()));
  const review = await text();
  for (const line of [/Screenplay template/, /Harbour Lights/, /Creative/]) assert.match(review, line);
  await shoot("wizard-review.png");
  assert.equal(await clickButton(run, "Create Project"), true);
  return until("the new project's route", async () => /^\/project\/[^/]+$/.exec(await run(`arguments[0](location.pathname)`))?.[0]);
}

async function journey(session) {
  const { run, invoke, text, shoot } = session;

  const registered = await invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada Lovelace", agreementsAccepted: true,
  });
  assert.equal(registered.ok?.email, "ada@example.com");
  // The account's sign-in event takes the window to the dashboard.
  await until("the empty dashboard", async () => /, Ada\./.test(await text()) && /0 projects/.test(await text()));
  assert.match(await text(), /Create your first project/);
  // None of the local models is on disk yet: the set-up card offers every download.
  assert.match(await text(), /Local AI Chat/);
  assert.match(await text(), /Local AI Embedding/);
  assert.match(await text(), /Standard Text-to-Speech/);
  assert.match(await text(), /Enhanced Text-to-Speech/);
  assert.match(await text(), /4 of 4 models still need to be installed/);

  const path = await createThroughWizard(session);
  const projectId = decodeURIComponent(path.split("/")[2]);
  const { ok: files } = await invoke("list_project_files", { projectId });
  assert.deepEqual(files.map((file) => file.path).sort(),
                   ["Act 1/Scene 1.fountain", "Act 2/Act 2.fountain", "Act 3/Act 3.fountain", "Characters/Characters.md",
                    "Treatment.md"]);
  const { ok: settings } = await invoke("get_project_settings", { projectId });
  assert.equal(settings.project_type, "screenplay");
  assert.equal(settings.template, "screenplay");
  assert.equal(settings.ai_style, "creative");
  assert.equal(await run(`arguments[0](localStorage.getItem("project-wizard-draft"))`), null);

  await go(run, "/");
  await until("the project on the dashboard", async () =>
    /Harbour Lights/.test(await text()) && /1 project\b/.test(await text()) && /Last opened · Screenplay/.test(await text()));
  assert.match(await text(), /Updated just now/);
  await shoot("home-screen.png");

  await go(run, "/settings");
  await until("the settings", async () => /User Profile/.test(await text()) && /Ada Lovelace/.test(await text()));
  assert.match(await text(), /1\.3\.1/);
  await shoot("settings.png");

  // Two hundred more projects, made as the native side makes any.
  const made = await run(
    `const done = arguments[1];
     Promise.all(Array.from({ length: arguments[0] }, (_, i) =>
       window.__TOLVANE_IPC__.invoke("create_project", { name: "Draft " + i, userId: "e2e" })))
       .then((all) => done(all.length), (error) => done(String(error)));`,
    [MANY],
  );
  assert.equal(made, MANY);

  // From the click on the dashboard link to the animation callback of the frame that
  // first holds a full batch of cards: that frame's paint follows the callback at once.
  // The best of a few visits is kept, since other work on the machine can stall any one.
  const firstPaint = () =>
    run(
      `const [batch, done] = arguments;
       const cards = () => document.querySelectorAll(".home-grid a.home-project").length;
       const started = performance.now();
       const frame = () => {
         if (cards() >= batch) done({ ms: performance.now() - started, cards: cards() });
         else if (performance.now() - started > 10000) done({ ms: -1, cards: cards() });
         else requestAnimationFrame(frame);
       };
       document.querySelector('a[href="/"]').click();
       requestAnimationFrame(frame);`,
      [FIRST_BATCH],
    );
  const visits = [];
  for (let visit = 0; visit < 3; visit += 1) {
    await go(run, "/settings");
    await until("the settings", async () => /User Profile/.test(await text()));
    const timing = await firstPaint();
    assert.equal(timing.cards, FIRST_BATCH);
    visits.push(timing.ms);
  }
  const best = Math.min(...visits);
  console.log(`home screen with ${MANY + 1} projects: first paint of the list in ${best.toFixed(1)} ms ` +
              `(visits: ${visits.map((ms) => ms.toFixed(0)).join(", ")} ms)`);
  // The figure is reported; the bound only catches a list that stopped painting promptly,
  // with room for a machine busy with other suites.
  assert.ok(best >= 0 && best < 3000, `first paint took ${best} ms`);
  await until("the project count", async () => new RegExp(`${MANY + 1} projects`).test(await text()));
}

// Started again, still signed in, with a file where its data folder goes: the dashboard says
// at once that the folder cannot be used, where it is and why, and offers no project to create.
async function withADataFolderInTheWay() {
  await until("the program to end", () => !runningWith(harness.env.XDG_RUNTIME_DIR), { timeoutMs: 20000 });
  const inTheWay = join(harness.sandbox, "data-in-the-way");
  writeFileSync(inTheWay, "a file where the data folder goes\n");
  harness.env.TOLVANE_DATA_DIR = inTheWay;
  const sentence =
    `Tolvane Studio cannot use its data folder ${inTheWay}: Not a directory (os error 20). ` +
    "Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again.";
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  const session = await openSession(call, program, artefacts);
  try {
    await until("the data folder's sentence", async () => (await session.text()).includes(sentence));
    const page = await session.text();
    assert.match(page, /, Ada\./);
    assert.doesNotMatch(page, /Create your first project/);
    assert.equal(await session.run(`arguments[0](document.querySelector(".home-project--new") === null)`), true);
    await session.shoot("home-data-folder-in-the-way.png");
  } catch (error) {
    await session.shoot("home-data-folder-failure.png").catch(() => {});
    console.error("page text at the failure:\n" + (await session.text().catch(() => "(unreadable)")));
    throw error;
  }
  await session.close();
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await inOneWindow(harness, program, artefacts, "home", journey);
  await withADataFolderInTheWay();
  console.log("e2e home: all checks passed");
}, { name: "home journey", timeoutMs: 240000 });
