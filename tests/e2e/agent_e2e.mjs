// An agent works on the running application: the application starts with its tool bridge
// on, a user signs in, and the MCP SDK's stdio client drives tolvane-mcp against the
// application's own socket; while the agent writes, the window hears of each change.
//   node agent_e2e.mjs <program> <tolvane-mcp> <agent session script> <artefact folder>
import { spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { openSession, startCloudStandin } from "./window_session.mjs";

const [program, sidecar, agentSession, artefacts] = process.argv.slice(2);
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

async function main() {
  const env = harness.env;
  env.STUDIO_MCP_ENABLED = "1";
  await startCloudStandin(harness, program, env);
  const xvfb = await harness.startDisplay();
  const { driver, call } = await harness.startDriver();
  mkdirSync(artefacts, { recursive: true });
  const session = await openSession(call, program, artefacts);
  const { run, invoke } = session;

  const registered = await invoke("auth_register", {
    email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true,
  });
  assert.equal(registered.ok?.email, "ada@example.com");

  const socketPath = join(env.XDG_DATA_HOME, "com.tolvane.studio", "mcp.sock");
  await until("the bridge's socket", () => existsSync(socketPath));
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
