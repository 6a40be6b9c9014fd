// A session the cloud loses, in the real window: the cloud service restarts and forgets
// every session, the next cloud call is refused, and the window lands on the sign-in screen
// saying why; then the application, started again while the cloud is unreachable, greets
// the user by the name it last knew.
//   node session_e2e.mjs <program> <artefact folder>
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { once } from "node:events";

import { Harness, until } from "./webdriver_harness.mjs";
import { openSession, runningWith, signInNewUser, startCloudStandin } from "./window_session.mjs";

const [program, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-session-");
const SESSION_EXPIRED = "Session expired — please log in again";

async function stop(child) {
  if (child.exitCode !== null) return;
  child.kill();
  await once(child, "exit");
}

// The signed-in home's greeting, "Good …, {name}."
const greeting = async (session) => /Good (?:morning|afternoon|evening), [^\n]*\./.exec(await session.text())?.[0];

async function main() {
  const env = harness.env;
  let cloud = await startCloudStandin(harness, program, env);
  const port = new URL(env.TOLVANE_API_BASE_URL).port;
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });

  const session = await openSession(call, program, artefacts);
  try {
    await signInNewUser(session);
    assert.equal(await until("the greeting", () => greeting(session)).then((line) => line.endsWith(", Ada.")), true);

    // The service restarts on its address and has forgotten the session; the stored
    // access token has most of its hour left.
    await stop(cloud);
    cloud = await startCloudStandin(harness, program, env, [], { port });
    const { ok: answer } = await session.invoke("api_request", { endpoint: "/v1/auth/me", method: "GET", body: null });
    assert.equal(answer?.status, 401);
    await until("the sign-in screen with its reason", async () => {
      const page = await session.text();
      return /Welcome Back/.test(page) && page.includes(SESSION_EXPIRED);
    });
    await session.shoot("session-expired.png");

    // Signed in again (the restarted service knows no account), then closed.
    await signInNewUser(session);
  } catch (error) {
    await session.shoot("session-failure.png").catch(() => {});
    console.error(await session.text().catch(() => "(no page text)"));
    throw error;
  }
  await session.close();
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR), { timeoutMs: 20000 });

  // Started again with the cloud unreachable: the session stays, and so does the name.
  await stop(cloud);
  const offline = await openSession(call, program, artefacts);
  const line = await until("the offline greeting", () => greeting(offline));
  await offline.shoot("session-offline.png");
  assert.match(line, /, Ada\.$/);
  await offline.close();
  await until("the program to end", () => !runningWith(env.XDG_RUNTIME_DIR), { timeoutMs: 20000 });
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e session: all checks passed");
}, { name: "session window run", timeoutMs: 200000 });
