// Drives the real application window under Xvfb through WebKitWebDriver.
//   node shell_e2e.mjs <studio|channel> <program> <artefact folder> [exit-status wrapper]
// "studio" checks the application itself; "channel" checks the command channel
// with the channel probe program, started through the wrapper that records its
// exit status.
import { mkdirSync, readdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { inWindow, openSession, runningWith, startCloudStandin } from "./window_session.mjs";

const [mode, program, artefacts, wrapper] = process.argv.slice(2);
const harness = new Harness("tolvane-e2e-");

// The account's secrets seen in this run: the password typed and every token pair the
// application held. No log may carry any of them.
const secrets = new Set(["Secret-pass1"]);
async function noteTokens(invoke) {
  const { ok: tokens } = await invoke("get_auth_tokens");
  assert.ok(tokens, "a signed-in application holds a token pair");
  secrets.add(tokens.access_token).add(tokens.refresh_token);
}

// Every log the runs left: the programs' output and the application's log files.
function checkLogsHoldNoSecret(env) {
  const logs = harness.children.map((child) => ({ name: child.spawnargs.join(" "), text: child.output() }));
  const folder = join(env.XDG_DATA_HOME, "com.tolvane.studio", "logs");
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) logs.push({ name: entry.name, text: readFileSync(join(entry.parentPath, entry.name), "utf8") });
  }
  // The account's own log heard the sign-up, the restore and the sign-out: the scan is not of empty files.
  assert.match(logs.map((log) => log.text).join("\n"), /event=LOGOUT/);
  for (const secret of secrets) {
    for (const log of logs) assert.ok(!log.text.includes(secret), `a secret reached the log ${log.name}`);
  }
}

// The guest screens as a person uses them, against the cloud stand-in: a wrong password
// shows its sentence, the password rules follow the typing, and a new account is signed in.
async function checkAccountScreens({ id, run, call, invoke, text, find, type, click, shoot }) {
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  await type('input[type="email"]', "ada@example.com");
  await type('input[type="password"]', "Secret-pass1");
  await click('button[type="submit"]');
  const line = await until("the error line", () => run(`arguments[0](document.querySelector('[role="alert"]')?.textContent)`));
  assert.equal(line, "Incorrect email or password. Please try again.");
  await shoot("login-error.png");

  await click('a[href="/register"]');
  await until("the registration screen", async () => /Create Account/.test(await text()));
  await type('input[autocomplete="new-password"]', "abcdefgh");
  const rules = await run(`arguments[0]([...document.querySelectorAll(".account-rules li")].map((li) => li.textContent))`);
  assert.deepEqual(rules, ["✓ At least 8 characters", "✗ One uppercase letter", "✓ One lowercase letter", "✗ One number",
                           "✗ One special character"]);
  assert.equal(await run(`arguments[0](document.querySelector('button[type="submit"]').disabled)`), true);
  await shoot("register-screen.png");
  // No browser opens on this machine: the link gives its page's address instead, and following
  // it leaves the agreement box as it was (the box is ticked once below).
  await click('a[href$="/legal/terms"]');
  await until("the unopened page's address", async () =>
    /Your browser could not be opened\. To read it, open this address in a browser: https:\/\/\S+\/legal\/terms/.test(await text()));
  assert.equal(await run(`arguments[0](document.querySelector('input[type="checkbox"]').checked)`), false);
  await shoot("register-unopened-link.png");

  const password = 'input[autocomplete="new-password"]';
  await call("POST", `/session/${id}/element/${await find(password)}/clear`, {});
  await type(password, "Secret-pass1");
  for (const [css, keys] of [['input[autocomplete="name"]', "Ada"], ['input[type="email"]', "ada@example.com"]]) {
    await type(css, keys);
  }
  const passwordFields = await call("POST", `/session/${id}/elements`, { using: "css selector", value: password });
  assert.equal(passwordFields.length, 2);
  const confirm = Object.values(passwordFields[1])[0];
  await call("POST", `/session/${id}/element/${confirm}/value`, { text: "Secret-pass1" });
  await click('input[type="checkbox"]');
  await click('button[type="submit"]');
  await until("the signed-in home", async () => (await run(`arguments[0](location.pathname)`)) === "/" &&
    !/Create Account|Welcome Back/.test(await text()));
  await shoot("signed-in.png");
  await noteTokens(invoke);
}

// After a restart with the same data folder and the same cloud: still signed in, on the
// dashboard; signing out through the window leads back to the sign-in screen.
async function checkRestoredSession({ id, run, call, invoke, text, shoot }) {
  const at = () => run(`arguments[0](location.pathname)`);
  const clickXPath = async (xpath) => {
    const found = await call("POST", `/session/${id}/element`, { using: "xpath", value: xpath });
    await call("POST", `/session/${id}/element/${Object.values(found)[0]}/click`, {});
  };

  await until("the restored dashboard", async () =>
    (await at()) === "/" && (await run(`arguments[0](!!document.querySelector('main[aria-label="Dashboard"]'))`)));
  assert.doesNotMatch(await text(), /Welcome Back/);
  await shoot("restored-session.png");
  await noteTokens(invoke);

  await clickXPath("//a[normalize-space()='Settings']");
  // The page is settled once the account's profile shows: a click before that can land on
  // a view that is still being replaced.
  await until("the settings page", async () => (await at()) === "/settings" && /User Profile/.test(await text()));
  await clickXPath("//button[normalize-space()='Logout']");
  await until("the sign-in screen after signing out", async () =>
    (await at()) === "/login" && /Welcome Back/.test(await text()));
  await shoot("signed-out.png");
}

// The clipboard, dialogs and reveal, through the real window.
async function checkFacilities({ run, invoke, env }) {
  // Nothing has been copied on this display yet.
  assert.deepEqual(await invoke("plugin:clipboard-manager|read_text"), {
    err: "the clipboard holds no text",
    plain: true,
  });
  assert.deepEqual(await invoke("plugin:clipboard-manager|write_text", { text: "héllo\nclipboard" }), { ok: null });
  assert.deepEqual(await invoke("plugin:clipboard-manager|read_text"), { ok: "héllo\nclipboard" });
  assert.deepEqual(await invoke("plugin:clipboard-manager|write_text", {}), {
    err: "invalid arguments of write_text: missing field `text`",
    plain: true,
  });

  // A dialog's call stays open until the dialog closes: start it, answer the dialog, then read the answer.
  const startDialog = (name, args) =>
    run(
      `const done = arguments[arguments.length - 1];
       window.__dialogAnswer = undefined;
       window.__TOLVANE_IPC__.invoke(arguments[0], arguments[1]).then(
         (value) => (window.__dialogAnswer = { ok: value }), (error) => (window.__dialogAnswer = { err: error }));
       done(true);`,
      [name, args],
    );
  const dialogAnswer = () => until("the dialog's answer", () => run(`arguments[0](window.__dialogAnswer)`));

  const exports = join(env.TOLVANE_DATA_DIR, "exports");
  mkdirSync(exports, { recursive: true });
  await startDialog("plugin:dialog|save", {
    title: "Export as PDF",
    defaultPath: join(exports, "export.pdf"),
    filters: [{ name: "PDF", extensions: ["pdf"] }],
  });
  inWindow(env, "Export as PDF", ["sleep", "1"]);
  // For a person to look at: the dialog as it shows.
  execFileSync("import", ["-window", "root", join(artefacts, "save-dialog.png")], { env, timeout: 10000 });
  inWindow(env, "Export as PDF", ["key", "ctrl+a", "type", "--delay", "20", "chosen.pdf"]);
  inWindow(env, "Export as PDF", ["key", "Return"]);
  assert.deepEqual(await dialogAnswer(), { ok: join(exports, "chosen.pdf") });

  await startDialog("plugin:dialog|open", {
    title: "Pick a script",
    filters: [{ name: "Fountain", extensions: ["fountain"] }],
    multiple: true,
  });
  inWindow(env, "Pick a script", ["sleep", "0.5", "key", "Escape"]);
  assert.deepEqual(await dialogAnswer(), { ok: null });

  await startDialog("plugin:dialog|ask", {
    message: "You have unsaved changes.",
    title: "Unsaved changes",
    kind: "warning",
    okLabel: "Save",
    cancelLabel: "Discard",
  });
  inWindow(env, "Unsaved changes", ["sleep", "0.5", "key", "Escape"]);
  assert.deepEqual(await dialogAnswer(), { ok: false });
  await startDialog("plugin:dialog|confirm", { message: "Delete this clip?", title: "Delete clip", kind: "warning" });
  inWindow(env, "Delete clip", ["sleep", "0.5", "key", "Return"]);
  assert.deepEqual(await dialogAnswer(), { ok: true });
  assert.deepEqual(await invoke("plugin:dialog|confirm", { message: "Sure?", kind: "fatal" }), {
    err: "invalid arguments of confirm: unknown variant `fatal`, expected one of `info`, `warning`, `error`",
    plain: true,
  });

  assert.deepEqual(await invoke("plugin:opener|reveal_item_in_dir", { paths: ["exports/chosen.pdf"] }), {
    err: "path exports/chosen.pdf is not absolute",
    plain: true,
  });
  const missing = join(exports, "missing.pdf");
  assert.deepEqual(await invoke("plugin:opener|reveal_item_in_dir", { paths: [missing] }), {
    err: `path ${missing} does not exist`,
    plain: true,
  });
}

// The state saved when the program ended, and the window and session it gives at the next launch.
async function checkRestoredLaunch(call, binary, env) {
  const file = join(env.XDG_CONFIG_HOME, "com.tolvane.studio", ".window-state.json");
  const saved = JSON.parse(readFileSync(file, "utf8"));
  assert.deepEqual(
    { ...saved.main, x: 0, y: 0 },
    { width: 1000, height: 700, x: 0, y: 0, maximized: false, visible: true, decorated: true, fullscreen: false },
  );

  const session = await openSession(call, binary, artefacts);
  const { id, invoke } = session;
  await checkRestoredSession(session);
  assert.deepEqual(await invoke("plugin:window|inner_size"), { ok: { width: 1000, height: 700 } });
  assert.deepEqual(await invoke("plugin:window-state|filename"), { ok: ".window-state.json" });
  assert.deepEqual(await invoke("plugin:window-state|restore_state", { label: "other", flags: 1 }), {
    err: "window other not found",
    plain: true,
  });
  assert.deepEqual(await invoke("plugin:window-state|save_window_state", { flags: 64 }), {
    err: "invalid window-state flags 64",
    plain: true,
  });
  // Saving only the size leaves the saved position as it was.
  await invoke("plugin:window|set_size", { width: 900, height: 650 });
  await until("the resize", async () => (await invoke("plugin:window|inner_size")).ok.width === 900);
  assert.deepEqual(await invoke("plugin:window-state|save_window_state", { flags: 1 }), { ok: null });
  const resaved = JSON.parse(readFileSync(file, "utf8")).main;
  assert.deepEqual([resaved.width, resaved.height, resaved.x, resaved.y], [900, 650, saved.main.x, saved.main.y]);

  await call("DELETE", `/session/${id}/window`).catch(() => {});
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR));
  await call("DELETE", `/session/${id}`).catch(() => {});
}

async function checkStopSignals(program, env) {
  // Ctrl+C or `pkill` ends the program as closing its window does: its exit steps run and it
  // ends with status 0, not killed by the signal.
  for (const signal of ["SIGTERM", "SIGINT"]) {
    const child = harness.start(program, []);
    const ended = new Promise((resolve) => child.on("exit", (code, by) => resolve({ code, by })));
    await until("the program to start", () => /studio starting/.test(child.output()));
    child.kill(signal);
    assert.deepEqual(await ended, { code: 0, by: null }, child.output());
  }
}

async function main() {
  const env = harness.env;
  env.TOLVANE_E2E_PROGRAM = program;
  env.TOLVANE_E2E_EXIT_FILE = join(harness.sandbox, "exit-status");
  // Everything the application logs, in files of their own too, for the secret scan.
  env.LOG_LEVEL = "debug";
  env.TOLVANE_DEV = "1";
  if (mode === "studio") await startCloudStandin(harness, program, env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();

  const binary = mode === "channel" ? wrapper : program;
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, binary, artefacts);
  const { id, run, invoke } = session;
  // The interface's router may rewrite the entry document's path; the origin stays.
  const appUrl = await call("GET", `/session/${id}/url`);
  assert.match(appUrl, /^tolvane:\/\/localhost\//);

  if (mode === "studio") {
    // The first screen, for a person to look at.
    assert.match(await session.text(), /Tolvane Studio/);
    await session.shoot("first-screen.png");
    await checkAccountScreens(session);

    assert.deepEqual(await invoke("plugin:window|title"), { ok: "Tolvane" });
    assert.equal(await call("GET", `/session/${id}/title`), "Tolvane Studio");
    assert.deepEqual(await invoke("get_platform"), { ok: "linux" });
    assert.deepEqual(await invoke("plugin:app|name"), { ok: "Tolvane" });
    assert.deepEqual(await invoke("plugin:app|version"), { ok: "1.3.1" });

    for (const refused of ["plugin:fs|read_file", "plugin:process|exit", "plugin:window|set_title",
                           "plugin:shell|spawn"]) {
      assert.deepEqual(await invoke(refused), {
        err: `Command ${refused} not allowed by ACL`,
        plain: true,
      });
    }
    assert.deepEqual(await invoke("no_such_command"), {
      err: "command no_such_command not found",
      plain: true,
    });
    assert.deepEqual(await invoke("plugin:updater|download_and_install", { version: "9.0.0" }), {
      err: "update 9.0.0 is not on offer; check for updates again",
      plain: true,
    });
    assert.deepEqual(await invoke("plugin:opener|open_url", { url: "file:///etc/passwd" }), {
      err: "Not allowed to open url file:///etc/passwd",
      plain: true,
    });

    // A chat attachment is one of a project's own files; nothing else is read through it.
    for (const [filePath, err] of [
      ["/etc/passwd", "Only files inside a project can be attached"],
      ["/proc/self/cmdline", "Only files inside a project can be attached"],
      ["../../etc/passwd", "The file path must be absolute"],
    ]) {
      assert.deepEqual(await invoke("read_file_content_for_chat", { filePath }), { err, plain: true });
    }
    // A save whose formatting cannot be read back is refused, and nothing is written.
    const { ok: project } = await invoke("create_project", { name: "Window check", userId: "e2e" });
    const saved = await invoke("save_file_with_dual_format", {
      projectId: project.id, filePath: "notes.md", jsonContent: "not json", markdownContent: "# Notes",
    });
    assert.match(saved.err, /^Invalid JSON content: /);
    assert.deepEqual(await invoke("list_project_files", { projectId: project.id }), { ok: [] });

    // The document comes with its policy; an inline script is blocked by it.
    const policy = await run(
      `fetch("/index.html").then((r) => arguments[0](r.headers.get("content-security-policy")))`,
    );
    assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+;/);
    assert.match(policy, /style-src 'self' 'unsafe-inline';/);
    assert.doesNotMatch(policy, /nonce-/);
    const inline = await run(`
      const done = arguments[0];
      let violated = false;
      document.addEventListener("securitypolicyviolation", () => (violated = true));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.head.appendChild(script);
      setTimeout(() => done({ ran: window.__inlineRan === true, violated }), 200);`);
    assert.deepEqual(inline, { ran: false, violated: true });

    // Project files come through the asset scheme, in byte ranges; nothing outside the data folder.
    const media = join(env.TOLVANE_DATA_DIR, "projects", "p1", ".studio", "clip one.txt");
    mkdirSync(dirname(media), { recursive: true });
    writeFileSync(media, "0123456789");
    writeFileSync(join(env.HOME, "secret.txt"), "secret");
    const fetchAsset = (path, range) =>
      run(
        `const done = arguments[arguments.length - 1];
         const init = arguments[1] ? { headers: { Range: arguments[1] } } : {};
         fetch("asset://localhost" + encodeURI(arguments[0]), init).then(
           async (r) => done({ status: r.status, body: await r.text() }),
           (e) => done({ error: String(e) }));`,
        [path, range ?? null],
      );
    assert.deepEqual(await fetchAsset(media), { status: 200, body: "0123456789" });
    assert.deepEqual(await fetchAsset(media, "bytes=2-4"), { status: 206, body: "234" });
    assert.deepEqual(await fetchAsset(media, "bytes=20-"), { status: 416, body: "" });
    const outside = join(env.HOME, "secret.txt");
    assert.deepEqual(await fetchAsset(outside), {
      status: 403,
      body: "asset protocol not configured to allow the path: " + outside,
    });

    // An event emitted by the page comes back to its listener.
    const echoed = await run(`
      const done = arguments[0];
      window.__TOLVANE_IPC__.once("page-event", (e) => done(e.payload))
        .then(() => window.__TOLVANE_IPC__.emit("page-event", { n: 7 }));`);
    assert.deepEqual(echoed, { n: 7 });

    // The window opens at 1280 x 800 and cannot be made smaller than 800 x 600.
    const size = await invoke("plugin:window|inner_size");
    assert.deepEqual(size, { ok: { width: 1280, height: 800 } });
    await invoke("plugin:window|set_size", { width: 400, height: 300 });
    const shrunk = await until("the resize", async () => {
      const { ok } = await invoke("plugin:window|inner_size");
      return ok.width !== 1280 ? ok : null;
    });
    assert.deepEqual(shrunk, { width: 800, height: 600 });

    await checkFacilities({ run, invoke, env });

    // The size the window has when the program ends comes back at the next launch.
    await invoke("plugin:window|set_size", { width: 1000, height: 700 });
    await until("the resize", async () => (await invoke("plugin:window|inner_size")).ok.width === 1000);

    // A second launch hands over to the running one and ends with status 0.
    const second = harness.start(program, []);
    const secondStatus = await new Promise((resolve) => second.on("exit", resolve));
    assert.equal(secondStatus, 0, second.output());
    // The guard comes before any start-up work: the second launch never starts logging.
    assert.doesNotMatch(second.output(), /studio starting/);
    assert.deepEqual(await invoke("get_platform"), { ok: "linux" });

    // Navigation away from the application's origin is refused.
    await run(`location.href = "https://example.invalid/"; setTimeout(arguments[0], 700);`);
    // The interface's router may rewrite the entry document's path; the origin stays.
  const appUrl = await call("GET", `/session/${id}/url`);
  assert.match(appUrl, /^tolvane:\/\/localhost\//);
  } else {
    assert.deepEqual(await invoke("echo", { text: "héllo", list: [1, 2] }), {
      ok: { text: "héllo", list: [1, 2] },
    });
    // A long call and its long answer travel in pieces: characters of two to
    // four bytes at the pieces' edges come through unchanged, and two long
    // calls at once each get their own answer.
    const longEchoes = await run(`
      const done = arguments[0];
      const texts = ["\\u{1F600}".repeat(400000), "x\\u{1F600}é".repeat(200000)];
      Promise.all(texts.map((text) => window.__TOLVANE_IPC__.invoke("echo", { text }))).then(
        (answers) => done(answers.map((answer, i) => answer.text === texts[i])),
        (reason) => done(String(reason)));`);
    assert.deepEqual(longEchoes, [true, true]);
    // A piece that is not one, and an ask for an answer that is not going out, are refused.
    const oddPieces = await run(`
      const done = arguments[0];
      const channel = window.webkit.messageHandlers.tolvane;
      Promise.all([channel.postMessage({ message: 1, piece: 7, more: false }),
                   channel.postMessage({ answer: 12345 })]).then(done, (reason) => done([String(reason)]));`);
    assert.deepEqual(oddPieces.map((reply) => JSON.parse(reply)), [
      { err: "malformed message" },
      { err: "no answer 12345 is going out" },
    ]);
    // A synchronous answer goes out before the main loop's next iteration:
    // it reaches the page while the probe holds that iteration.
    const answeredAt = await run(`
      const done = arguments[0];
      window.__TOLVANE_IPC__.invoke("answer_beside_held_iteration")
        .then(() => done(performance.timeOrigin + performance.now()));`);
    const { ok: held } = await invoke("held_iteration");
    assert.ok(answeredAt < held.end - 1000, `answered at ${answeredAt}, held ${held.start} to ${held.end}`);
    // It never goes ahead of an event emitted before it.
    const heard = await run(`
      const done = arguments[0];
      let heard = false;
      window.__TOLVANE_IPC__.listen("probe:before-answer", () => (heard = true))
        .then(() => window.__TOLVANE_IPC__.invoke("emit_then_answer"))
        .then(() => done(heard));`);
    assert.equal(heard, true);
    // An event emitted on a worker thread reaches the listener on the page.
    const fromWorker = await run(`
      const done = arguments[0];
      window.__TOLVANE_IPC__.listen("probe:tick", (e) => done(e.payload))
        .then(() => window.__TOLVANE_IPC__.invoke("emit_from_worker", { event: "probe:tick" }));`);
    assert.deepEqual(fromWorker, { thread: "worker" });
    // Exactly one answer also when a body throws or drops its reply.
    assert.deepEqual(await invoke("throw"), { err: "the body threw", plain: true });
    assert.deepEqual(await invoke("drop"), { err: "command drop ended without an answer", plain: true });
    assert.deepEqual(await invoke("answer_twice"), { ok: "first" });
    // A refusal reaches the page with its kind and its record, in the one answer.
    assert.deepEqual(await invoke("refuse"), {
      err: "A chat reply is still streaming on gpu-box.",
      kind: "refused",
      record: { poolHost: "gpu-box", retryable: true },
      plain: false,
    });
    // So does the record of a text that has no kind.
    assert.deepEqual(await invoke("not_there"), {
      err: "Failed to read file: No such file or directory (os error 2)",
      record: { cause: "no_such_file" },
      plain: false,
    });

    // A page that listens is asked instead of the window closing.
    const asked = await run(`
      const done = arguments[0];
      window.__TOLVANE_IPC__.listen("window:close-requested", () => done("asked"))
        .then(() => window.__TOLVANE_IPC__.invoke("request_close", {}));`);
    assert.equal(asked, "asked");
    assert.deepEqual(await invoke("echo", { still: "open" }), { ok: { still: "open" } });
    // Asked again at once, with no answer from the page, the window closes.
    await invoke("request_close").catch(() => {});
  }

  // Closing the window ends the program with status 0.
  await call("DELETE", `/session/${id}/window`).catch(() => {});
  if (mode === "channel") {
    const status = await until("the exit status", () =>
      existsSync(env.TOLVANE_E2E_EXIT_FILE) && readFileSync(env.TOLVANE_E2E_EXIT_FILE, "utf8").trim());
    assert.equal(status, "0");
  }
  if (mode === "studio") {
    await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR));
  }
  await call("DELETE", `/session/${id}`).catch(() => {});
  if (mode === "studio") {
    await checkRestoredLaunch(call, program, env);
    checkLogsHoldNoSecret(env);
    await checkStopSignals(program, env);
  }
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log(`e2e ${mode}: all checks passed`);
}, { name: "end-to-end run", timeoutMs: 170000 });
