// Agents send `generate_shot_image` starts at once (40 each unless told) while
// another agent calls `get_health` every 100 ms: when each start is answered,
// and what the other agent's health calls cost meanwhile. Each agent is an MCP
// SDK client (the packages of tests/mcp_e2e) over a sidecar of its own, with a
// project of its own; the bridge is the windowless host rendering one render
// at a time, so most starts wait the whole time the bridge gives a new row to
// appear. It renders on its cloud stand-in, or with `comfyui` on the ComfyUI
// stand-in (the program beside the host), each of the built-in still's 20
// sampler steps taking 150 ms: three seconds a render. Prints the last start's
// answer time and the health calls' p50, p99 and p100, beside the goals (3 s,
// 100 ms), then the first render seen ended (polled from when the last start
// is answered): how, on which backend and when. With more than one starting
// agent it then prints the host's threads before the starts, once they are
// answered, and once the idle ones have ended (polled for at most 20 s).
//
//   node mcp_starts_under_load.mjs <tolvane-mcp> <tolvane-bridge-host> [starts] [cloud|comfyui] [agents]
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startComfyStandin, startHost } from './bridge_host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const sdk = createRequire(path.join(here, '../../tests/mcp_e2e/package.json'));
const load = (name) => import(pathToFileURL(sdk.resolve(name)).href);
const { Client } = await load('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = await load('@modelcontextprotocol/sdk/client/stdio.js');

const [sidecarProgram, hostProgram, startsText = '40', backend = 'cloud', agentsText = '1'] = process.argv.slice(2);
if (!sidecarProgram || !hostProgram || !['cloud', 'comfyui'].includes(backend)) {
  throw new Error('usage: mcp_starts_under_load.mjs <tolvane-mcp> <tolvane-bridge-host> [starts] [cloud|comfyui] [agents]');
}
const STARTS = Number(startsText);
const AGENTS = Number(agentsText);
const COMFY_STEP_MS = 150;
const RENDER_POLL_MS = 100;
const HEALTH_EVERY_MS = 100;
const GOAL_LAST_START_MS = 3000;
const GOAL_HEALTH_P100_MS = 100;
const THREADS_POLL_MS = 250;
const THREADS_WAIT_MS = 20000;

async function agent(name, socketPath) {
  const transport = new StdioClientTransport({
    command: sidecarProgram,
    args: [],
    env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath },
    stderr: 'ignore',
  });
  const client = new Client({ name, version: '1.0.0' });
  await client.connect(transport);
  return client;
}

async function tool(client, name, args) {
  const reply = await client.callTool({ name, arguments: args });
  if (reply.isError) throw new Error(`${name}: ${JSON.stringify(reply.content).slice(0, 300)}`);
  return reply.structuredContent;
}

// A shot for every paragraph of one chapter.
async function shots(client, projectId) {
  const chapter = Array.from({ length: STARTS }, (_, i) => `Beat ${i} of the chapter.`).join('\n\n');
  const written = await tool(client, 'write_file', { project_id: projectId, file_path: 'scene.md', content: `${chapter}\n` });
  const made = [];
  for (const paragraph of written.paragraphs) {
    const { shots: [shot] } = await tool(client, 'upsert_shot', {
      project_id: projectId, file_path: 'scene.md', start_paragraph_id: paragraph.id, end_paragraph_id: paragraph.id,
    });
    made.push({ id: shot.shot_id, prompt: paragraph.text });
  }
  return made;
}

// The first row of the project that is no longer generating: when, and on which backend.
async function firstRender(client, projectId, began) {
  for (;;) {
    const { shots: listed } = await tool(client, 'list_shots', { project_id: projectId, include_generations: true });
    const row = listed.flatMap((shot) => shot.generations).find((generation) => generation.status !== 'generating');
    if (row) return { ms: performance.now() - began, ...row };
    await new Promise((resolve) => setTimeout(resolve, RENDER_POLL_MS));
  }
}

function threadsOf(pid) {
  return fs.readdirSync(`/proc/${pid}/task`).length;
}

// The host's threads once they are back to `count`, or after the wait's bound: how many, and when.
async function threadsBackTo(pid, count) {
  const began = performance.now();
  let now = threadsOf(pid);
  while (now > count && performance.now() - began < THREADS_WAIT_MS) {
    await new Promise((resolve) => setTimeout(resolve, THREADS_POLL_MS));
    now = threadsOf(pid);
  }
  return { threads: now, ms: performance.now() - began };
}

function rank(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-mcp-starts-'));
const comfy = backend === 'comfyui' ? startComfyStandin(hostProgram, COMFY_STEP_MS) : null;
const host = startHost(hostProgram, folder, comfy === null ? undefined : await comfy.address);
const socketPath = await host.socketPath;
const starters = await Promise.all(Array.from({ length: AGENTS }, (_, i) => agent(`tolvane-bench-starts-${i}`, socketPath)));
const other = await agent('tolvane-bench-health', socketPath);
try {
  const work = await Promise.all(starters.map(async (starter, i) => {
    const project = await tool(starter, 'create_project', { name: `Starts ${i}` });
    return { starter, project, targets: await shots(starter, project.id) };
  }));
  await tool(other, 'get_health', {});
  const threadsBefore = threadsOf(host.pid);

  const health = [];
  const healthCalls = [];
  const began = performance.now();
  const ticker = setInterval(() => {
    const sent = performance.now();
    healthCalls.push(tool(other, 'get_health', {}).then(() => health.push(performance.now() - sent)));
  }, HEALTH_EVERY_MS);
  const answered = (await Promise.all(work.map(({ starter, project, targets }) => Promise.all(targets.map(async (shot) => {
    const started = await tool(starter, 'generate_shot_image', { project_id: project.id, shot_id: shot.id, prompt: shot.prompt });
    return { ms: performance.now() - began, named: started.generation_id !== null };
  }))))).flat();
  clearInterval(ticker);
  await Promise.all(healthCalls);
  const threadsAfter = threadsOf(host.pid);

  const times = answered.map((start) => start.ms).sort((a, b) => a - b);
  const named = answered.filter((start) => start.named).length;
  health.sort((a, b) => a - b);
  const last = times[times.length - 1];
  const healthMs = (q) => (health.length > 0 ? `${rank(health, q).toFixed(1)} ms` : '-');
  console.log(`starts: ${AGENTS} agent(s) of ${STARTS} at once, first answered ${times[0].toFixed(0)} ms, last ${last.toFixed(0)} ms ` +
    `(goal <= ${GOAL_LAST_START_MS} ms), ${named} named their row`);
  console.log(`other agent's get_health every ${HEALTH_EVERY_MS} ms: ${health.length} calls, ` +
    `p50 ${healthMs(0.5)}, p99 ${healthMs(0.99)}, p100 ${healthMs(1)} (goal <= ${GOAL_HEALTH_P100_MS} ms)`);

  const render = await firstRender(work[0].starter, work[0].project.id, began);
  console.log(`first render ${render.status} on ${render.backend}, seen ${render.ms.toFixed(0)} ms after the starts were sent`);
  if (render.status !== 'rendered' || render.backend !== backend) {
    throw new Error(`the first render was meant to be rendered on ${backend}: ${JSON.stringify(render)}`);
  }
  if (AGENTS > 1) {
    const idle = await threadsBackTo(host.pid, threadsBefore);
    console.log(`host threads: ${threadsBefore} before the starts, ${threadsAfter} once they were answered, ` +
      `${idle.threads} ${(idle.ms / 1000).toFixed(1)} s later`);
  }
} finally {
  await Promise.all(starters.map((starter) => starter.close()));
  await other.close();
  await host.stop();
  await comfy?.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
