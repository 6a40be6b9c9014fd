// An agent works on the running application: the application starts with its tool bridge
// on, a user signs in, and the MCP SDK's stdio client drives tolvane-mcp against the
// application's own socket; while the agent writes, the window hears of each change. Then
// the agent's production chain against the same socket, with the standard speech engine's
// test files in place and images rendered on the cloud stand-in: a narrated chapter, an asset
// with its reference image and a shot with its still, which the storyboard shows before the
// agent takes it all apart again.
//   node agent_e2e.mjs <program> <tolvane-mcp> <agent session script> <artefact folder>
//                      <python> <generators folder> <production session script>
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import assert from "node:assert/strict";

import { placeSpeechEngine } from "./speech_fixture.mjs";
import { Harness, until } from "./webdriver_harness.mjs";
import { openBridgeSession } from "./window_session.mjs";

const [program, sidecar, agentSession, artefacts, python, generators, productionSession] = process.argv.slice(2);
const harness = new Harness("tolvane-agent-");

// The agent's session as its own program; resolves with its exit code and output.
function runAgentSession(socketPath) {
  return new Promise((resolve) => {
    const agent = spawn(process.execPath, [agentSession, sidecar, "--bridge", socketPath], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    agent.stdout.on("data", (chunk) => (output += chunk));
    agent.stderr.on("data", (chunk) => (output += chunk));
    agent.on("exit", (code) => resolve({ code, output }));
  });
}

// The production session held once its storyboard is built: resolves with the project and
// shot ids it printed, and `finish`, which lets it take everything apart and resolves with
// its exit code and output.
async function holdProductionSession(socketPath) {
  const agent = spawn(process.execPath, [productionSession, sidecar, "--bridge", socketPath, "--hold"], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  let output = "";
  const exited = new Promise((resolve) => agent.on("exit", (code) => resolve({ code, output })));
  const ids = new Promise((resolve, reject) => {
    agent.stdout.on("data", (chunk) => {
      output += chunk;
      const found = /held (\S+) (\S+)/.exec(output);
      if (found) resolve({ projectId: found[1], shotId: found[2] });
    });
    agent.stderr.on("data", (chunk) => (output += chunk));
    exited.then(() => reject(new Error(`the production session ended early: ${output}`)));
  });
  const held = await ids;
  const finish = () => {
    agent.stdin.end("\n");
    return exited;
  };
  return { ...held, finish };
}

async function main() {
  placeSpeechEngine(harness, python, generators);
  const { session, driver, xvfb, socketPath } = await openBridgeSession(harness, program, artefacts);
  const { run, invoke } = session;
  await run(`window.__changes = [];
             window.__TOLVANE_IPC__.listen("mcp-data-changed", (e) => window.__changes.push(e.payload.domain))
               .then(() => arguments[0]());`);

  const agent = await runAgentSession(socketPath);
  assert.equal(agent.code, 0, agent.output);
  assert.match(agent.output, /sidecar end to end: ok/);

  // The agent created, wrote, renamed, deleted: the window heard each slice change.
  const heard = await until("the change notices", async () => {
    const domains = await run(`arguments[0](window.__changes)`);
    return domains.includes("files") && domains.includes("project") && domains;
  });
  for (const domain of ["project", "files"]) assert.ok(heard.includes(domain), JSON.stringify(heard));
  await session.shoot("agent-session.png");

  await until("the engine loaded from the placed files",
    async () => (await invoke("zarozav_status", {})).ok?.status === "ready", { timeoutMs: 60000 });
  await run(`window.__changes = []; arguments[0]();`);
  const production = await holdProductionSession(socketPath);
  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [
    `/project/${production.projectId}/storyboard/compose/shot/${production.shotId}`,
  ]);
  await until("the agent's shot with its still", () =>
    run(`arguments[0]([...document.images].some((image) => image.complete && image.naturalWidth > 0))`));
  await session.shoot("agent-storyboard.png");
  const produced = await run(`arguments[0](window.__changes)`);
  for (const domain of ["settings", "narration", "assets", "shots"]) assert.ok(produced.includes(domain), JSON.stringify(produced));
  const finished = await production.finish();
  assert.equal(finished.code, 0, finished.output);
  assert.match(finished.output, /host production end to end: ok/);

  await session.close();
  // Closing the window ends the application, which removes its socket.
  await until("the socket removed at exit", () => !existsSync(socketPath));
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e agent: all checks passed");
}, { name: "agent journey", timeoutMs: 150000 });
