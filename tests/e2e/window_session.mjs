// What the window journeys share: a driver session on the application with its
// page helpers, the cloud stand-in the application signs in against, the image server
// stand-in, a check for a still running application, and one window journey from start to
// end.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { until } from "./webdriver_harness.mjs";

// Whether a process started with this runtime folder is still alive.
export function runningWith(runtimeDir) {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const environ = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
      if (environ.includes(`XDG_RUNTIME_DIR=${runtimeDir}`) && readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("tolvane-studio")) {
        return true;
      }
    } catch {}
  }
  return false;
}

// Starts the program through the driver and waits for its interface. `run` executes an
// asynchronous script, `invoke` calls a command from the page, and the rest acts on the page
// as a person does: read its text, type into and click elements found by CSS selector, and
// keep a screenshot in `artefacts`.
export async function openSession(call, binary, artefacts) {
  const session = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
    },
  });
  const id = session.sessionId;
  // A script may wait on the native side, which is slow on a machine busy with other suites.
  await call("POST", `/session/${id}/timeouts`, { script: 120000 });
  const run = (script, args = []) => call("POST", `/session/${id}/execute/async`, { script, args });
  const invoke = (name, args) =>
    run(
      `const done = arguments[arguments.length - 1];
       window.__TOLVANE_IPC__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: value }), (error) => done({ err: error, plain: typeof error === "string" }));`,
      [name, args ?? {}],
    );
  await until("the interface", () =>
    run(`arguments[0](document.readyState === "complete" && !!document.querySelector("#root h1, #root main"))`),
  );
  const text = () => run(`arguments[0](document.body.innerText)`);
  const find = async (css) => {
    const found = await call("POST", `/session/${id}/element`, { using: "css selector", value: css });
    return Object.values(found)[0];
  };
  const type = async (css, keys) => call("POST", `/session/${id}/element/${await find(css)}/value`, { text: keys });
  const click = async (css) => call("POST", `/session/${id}/element/${await find(css)}/click`, {});
  const shoot = async (name) => {
    await run(`requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()))`);
    writeFileSync(join(artefacts, name), Buffer.from(await call("GET", `/session/${id}/screenshot`), "base64"));
  };
  const close = async () => {
    await call("DELETE", `/session/${id}/window`).catch(() => {});
    await call("DELETE", `/session/${id}`).catch(() => {});
  };
  return { id, call, run, invoke, text, find, type, click, shoot, close };
}

// The account service: the cloud stand-in beside `program` on a free loopback port, which
// ends when its standard input closes. The application started with `env` signs in against it.
// `extra` are further stand-in arguments, such as the model store's folder.
export async function startCloudStandin(harness, program, env, extra = []) {
  const cloud = harness.start(join(dirname(program), "tolvane-cloud-standin"), ["--port", "0", ...extra], [], { stdin: "pipe" });
  const port = await until("the cloud stand-in", () => /listening on 127\.0\.0\.1:(\d+)/.exec(cloud.output())?.[1]);
  env.TOLVANE_API_BASE_URL = `http://127.0.0.1:${port}`;
  return cloud;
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
