// What the window journeys share: a driver session on the application with its
// page helpers, the cloud stand-in the application signs in against, the image server
// stand-in, a check for a still running application, the answering of the system's dialogs,
// the delays the interface declares, and one window journey from start to end.
import { execFileSync } from "node:child_process";
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

import { until } from "./webdriver_harness.mjs";

// A delay the interface's source declares (`const NAME = <ms>`), so that a journey waits as
// long as the page does.
export function interfaceDelayMs(file, name) {
  const source = readFileSync(new URL(`../../frontend/src/${file}`, import.meta.url), "utf8");
  const declared = new RegExp(`\\b${name} = (\\d+)`).exec(source);
  if (declared === null) throw new Error(`frontend/src/${file} declares no ${name}`);
  return Number(declared[1]);
}

// The ids of the application processes started with this runtime folder.
export function applicationPids(runtimeDir) {
  const pids = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const environ = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      if (environ.includes(`XDG_RUNTIME_DIR=${runtimeDir}`) && readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("tolvane-studio")) {
        pids.push(Number(pid));
      }
    } catch {}
  }
  return pids;
}

// The web processes under the application: every descendant named WebKitWebProcess.
export function webProcessPids(root) {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(pid), name });
    } catch {}
  }
  const found = [];
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (child.name.startsWith("WebKitWebProces")) found.push(child.pid);
      visit(child.pid);
    }
  };
  visit(root);
  return found;
}

// Whether a process started with this runtime folder is still alive.
export function runningWith(runtimeDir) {
  return applicationPids(runtimeDir).length > 0;
}

// Focuses the window titled `title` once it shows, then runs the xdotool `steps` as a
// person's typing (sent to the focused window, not to one window id): how the journeys
// answer the system's own dialogs.
export function inWindow(env, title, steps) {
  const xdotool = (args) => execFileSync("xdotool", args, { env, timeout: 10000 });
  xdotool(["search", "--sync", "--onlyvisible", "--name", title, "windowfocus", "--sync", "%1"]);
  xdotool(steps);
}

// A new account registered on the sign-in screen; answers once the signed-in home shows.
export async function signInNewUser(session) {
  await until("the sign-in screen", async () => /Welcome Back/.test(await session.text()));
  const { ok: user } = await session.invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  if (!user?.id) throw new Error("the registration failed");
  await until("the signed-in home", async () => (await session.run(`arguments[0](location.pathname)`)) === "/" && !/Welcome Back/.test(await session.text()));
  return user;
}

// Two drivers that start their programs at the same moment can give both the same inspector
// port; the second program cannot listen on it, and both sessions then drive the first. So the
// journeys of one machine start their programs in turn: a lock file held from the launch until
// the session stands (one left by a run that died is taken after two minutes).
const LAUNCH_LOCK = join(tmpdir(), "tolvane-e2e-launch.lock");
const STALE_LAUNCH_LOCK_MS = 120000;

async function launchingAlone(launch) {
  for (;;) {
    try {
      closeSync(openSync(LAUNCH_LOCK, "wx"));
      break;
    } catch (error) {
      if (error.code !== "EEXIST") throw error;
      const held = statSync(LAUNCH_LOCK, { throwIfNoEntry: false });
      if (held !== undefined && Date.now() - held.mtimeMs > STALE_LAUNCH_LOCK_MS) rmSync(LAUNCH_LOCK, { force: true });
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  try {
    return await launch();
  } finally {
    rmSync(LAUNCH_LOCK, { force: true });
  }
}

// Starts the program through the driver and waits for its interface. `run` executes an
// asynchronous script, `invoke` calls a command from the page (answering {ok}, {err, plain}
// for a plain error text, or {err, kind} for an error with a kind), and the rest acts on the page
// as a person does: read its text, type into and click elements found by CSS selector, and
// keep a screenshot in `artefacts`; `toasts` reads the toasts shown. `contextClick` presses the
// secondary button, as a right click does.
export async function openSession(call, binary, artefacts) {
  const session = await launchingAlone(() =>
    call("POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
      },
    }),
  );
  const id = session.sessionId;
  // A script may wait on the native side, which is slow on a machine busy with other suites.
  await call("POST", `/session/${id}/timeouts`, { script: 120000 });
  const run = (script, args = []) => call("POST", `/session/${id}/execute/async`, { script, args });
  const invoke = (name, args) =>
    run(
      `const done = arguments[arguments.length - 1];
       window.__TOLVANE_IPC__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: value }),
         (error) =>
           done(
             typeof error === "string"
               ? { err: error, plain: true }
               : {
                   err: error.message,
                   ...(error.kind === undefined ? {} : { kind: error.kind }),
                   ...(error.record === undefined ? {} : { record: error.record }),
                   plain: false,
                 },
           ));`,
      [name, args ?? {}],
    );
  await until("the interface", () =>
    run(`arguments[0](document.readyState === "complete" && !!document.querySelector("#root h1, #root main"))`),
  );
  const text = () => run(`arguments[0](document.body.innerText)`);
  // The texts of the toasts on screen, oldest first.
  const toasts = () => run(`arguments[0]([...document.querySelectorAll(".toast")].map((toast) => toast.innerText))`);
  const find = async (css) => {
    const found = await call("POST", `/session/${id}/element`, { using: "css selector", value: css });
    return Object.values(found)[0];
  };
  const type = async (css, keys) => call("POST", `/session/${id}/element/${await find(css)}/value`, { text: keys });
  const click = async (css) => call("POST", `/session/${id}/element/${await find(css)}/click`, {});
  const contextClick = async (css) => {
    const element = await find(css);
    await call("POST", `/session/${id}/actions`, {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": element }, x: 0, y: 0 },
            { type: "pointerDown", button: 2 },
            { type: "pointerUp", button: 2 },
          ],
        },
      ],
    });
    await call("DELETE", `/session/${id}/actions`);
  };
  const shoot = async (name) => {
    await run(`requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))`);
    writeFileSync(join(artefacts, name), Buffer.from(await call("GET", `/session/${id}/screenshot`), "base64"));
  };
  const close = async () => {
    await call("DELETE", `/session/${id}/window`).catch(() => {});
    await call("DELETE", `/session/${id}`).catch(() => {});
  };
  return { id, call, run, invoke, text, toasts, find, type, click, contextClick, shoot, close };
}

// Clicks, as a person does, the first enabled element under `css` (a button unless told)
// whose own text is `label` (icons aside). A page that draws the element anew between the
// mark and the click takes the mark with it: the element is then found and marked again.
export async function press(session, label, css = "button") {
  await until(`"${label}" in ${css}`, async () => {
    const marked = await session.run(
      `document.querySelector('[data-e2e="target"]')?.removeAttribute("data-e2e");
       const own = (el) => [...el.childNodes].filter((n) => !(n.nodeType === 1 && n.getAttribute("aria-hidden") === "true"))
         .map((n) => n.textContent).join("").trim();
       const found = [...document.querySelectorAll(arguments[0])].find((el) => own(el) === arguments[1] && !el.disabled);
       if (found) found.setAttribute("data-e2e", "target");
       arguments[2](!!found);`,
      [css, label],
    );
    if (!marked) return false;
    await session.click('[data-e2e="target"]');
    return true;
  });
  await session.run(`document.querySelector('[data-e2e="target"]')?.removeAttribute("data-e2e"); arguments[0]();`);
}

// The account service: the cloud stand-in beside `program` on a free loopback port (or on
// `port`, as a restarted service comes back), which ends when its standard input closes. The
// application started with `env` signs in against it. `extra` are further stand-in arguments,
// such as the model store's folder.
export async function startCloudStandin(harness, program, env, extra = [], { port: wanted = 0 } = {}) {
  const cloud = harness.start(join(dirname(program), "tolvane-cloud-standin"), ["--port", String(wanted), ...extra], [], { stdin: "pipe" });
  const port = await until("the cloud stand-in", () => /listening on 127\.0\.0\.1:(\d+)/.exec(cloud.output())?.[1]);
  env.TOLVANE_API_BASE_URL = `http://127.0.0.1:${port}`;
  return cloud;
}

// The application with its tool bridge on, against the cloud stand-in, and a user
// registered: the session, the driver and display to stop at the end, the user and the path
// of the bridge's socket that agents reach it through.
export async function openBridgeSession(harness, program, artefacts) {
  const env = harness.env;
  env.STUDIO_MCP_ENABLED = "1";
  await startCloudStandin(harness, program, env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, program, artefacts);
  const { ok: user } = await session.invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true,
  });
  if (user?.email !== "ada@example.com") throw new Error(`registration failed: ${JSON.stringify(user)}`);
  const socketPath = join(env.XDG_DATA_HOME, "com.tolvane.studio", "mcp.sock");
  await until("the bridge's socket", () => existsSync(socketPath));
  return { session, driver, xvfb, user, socketPath };
}

// The image server: the ComfyUI stand-in beside `program` on a free loopback port, which
// ends when its standard input closes. Answers the address a user would enter. `extra` are
// further stand-in arguments, such as "--video-models".
export async function startComfyStandin(harness, program, extra = []) {
  const comfy = harness.start(join(dirname(program), "tolvane-comfyui-standin"), ["--port", "0", ...extra], [], { stdin: "pipe" });
  const port = await until("the ComfyUI stand-in", () => /listening on 127\.0\.0\.1:(\d+)/.exec(comfy.output())?.[1]);
  return { process: comfy, address: `http://127.0.0.1:${port}` };
}

// One journey in one window: the cloud stand-in (started with `cloudArguments`), the display,
// the driver and the session, then `journey(session)`. A failed check leaves
// "{name}-failure.png" and the page's text for the report before it is thrown on.
export async function inOneWindow(harness, program, artefacts, name, journey, { cloudArguments = [] } = {}) {
  await startCloudStandin(harness, program, harness.env, cloudArguments);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, program, artefacts);
  try {
    await journey(session);
  } catch (error) {
    await session.shoot(`${name}-failure.png`).catch(() => {});
    console.error("page text at the failure:\n" + (await session.text().catch(() => "(unreadable)")));
    throw error;
  }
  await session.close();
  driver.kill();
  xvfb.kill();
}
