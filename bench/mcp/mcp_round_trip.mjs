// The round trip of tool calls through the sidecar beside the same requests
// sent straight to the bridge: get_health, list_projects, read_file and
// write_file of a 1 MB file, list_shots of a storyboard of 40 shots each with a rendered still
// (rendered on the host's cloud stand-in), and read_file with the paragraphs
// of a 3 MiB document. The sidecar is driven by the MCP SDK's stdio client (the
// packages of tests/mcp_e2e) and, as a second copy, by a plain line reader;
// the bridge is the windowless host on real
// stores. Straight requests go out twice: from this process over a kept
// connection (the bridge's own time, its answer parsed as the line reader
// parses the sidecar's) and as one `curl --unix-socket` per call
// (what a shell script pays, process start included). Prints p50 and p99 of
// each and the ratios of the sidecar to both.
//
//   node mcp_round_trip.mjs <tolvane-mcp> <tolvane-bridge-host> [calls]
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { startHost } from './bridge_host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const sdk = createRequire(path.join(here, '../../tests/mcp_e2e/package.json'));
const load = (name) => import(pathToFileURL(sdk.resolve(name)).href);
const { Client } = await load('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = await load('@modelcontextprotocol/sdk/client/stdio.js');

const [sidecarProgram, hostProgram, callsText = '200'] = process.argv.slice(2);
if (!sidecarProgram || !hostProgram) {
  throw new Error('usage: mcp_round_trip.mjs <tolvane-mcp> <tolvane-bridge-host> [calls]');
}
const CALLS = Number(callsText);
// A read of the 3 MiB document takes seconds through the SDK's client: a tenth
// of the calls, three at least.
const LONG_CALLS = Math.max(3, Math.ceil(CALLS / 10));
const MIB = 1024 * 1024;
const SHOTS = 40;
// The headers the sidecar sends; the bridge reads a body only as JSON.
const CLIENT_HEADERS = { 'X-MCP-Client-Name': 'tolvane-bench', 'X-MCP-Client-Version': '1.0.0' };

function direct(agent, socketPath, method, target, body) {
  return new Promise((resolve, reject) => {
    const headers = { ...CLIENT_HEADERS };
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    // The answer is read whole and parsed, as the line reader parses the sidecar's.
    const request = http.request({ agent, socketPath, method, path: target, headers }, (reply) => {
      const chunks = [];
      reply.on('data', (chunk) => chunks.push(chunk));
      reply.on('end', () => {
        if (reply.statusCode !== 200) return reject(new Error(`${target}: ${reply.statusCode}`));
        JSON.parse(Buffer.concat(chunks).toString('utf8'));
        return resolve();
      });
    });
    request.on('error', reject);
    request.end(body);
  });
}

const run = promisify(execFile);
async function curl(socketPath, method, target, bodyFile) {
  const args = ['-sS', '-o', '/dev/null', '-w', '%{http_code}', '--unix-socket', socketPath, '-X', method];
  for (const [name, value] of Object.entries(CLIENT_HEADERS)) args.push('-H', `${name}: ${value}`);
  // Without "Expect:" curl holds a large body back for a second, waiting for a
  // 100 Continue that neither the sidecar nor the bridge uses.
  if (bodyFile) args.push('-H', 'Content-Type: application/json', '-H', 'Expect:', '--data-binary', `@${bodyFile}`);
  const { stdout } = await run('curl', [...args, `http://localhost${target}`]);
  if (stdout !== '200') throw new Error(`curl ${target}: ${stdout}`);
}

// A storyboard of SHOTS shots over the paragraphs of one chapter, each shot's
// still rendered and polled to its end.
async function storyboard(client, projectId) {
  const chapter = Array.from({ length: SHOTS }, (_, i) => `Beat ${i} of the chapter.`).join('\n\n');
  const { structuredContent: written } = await client.callTool({
    name: 'write_file', arguments: { project_id: projectId, file_path: 'scene.md', content: `${chapter}\n` },
  });
  for (const paragraph of written.paragraphs) {
    const { structuredContent: { shots: [shot] } } = await client.callTool({
      name: 'upsert_shot',
      arguments: { project_id: projectId, file_path: 'scene.md', start_paragraph_id: paragraph.id, end_paragraph_id: paragraph.id },
    });
    await client.callTool({ name: 'generate_shot_image', arguments: { project_id: projectId, shot_id: shot.shot_id, prompt: paragraph.text } });
  }
  for (;;) {
    const { structuredContent: { shots } } = await client.callTool({
      name: 'list_shots', arguments: { project_id: projectId, include_generations: true },
    });
    if (shots.length !== SHOTS) throw new Error(`${shots.length} shots`);
    if (shots.every((shot) => shot.generations?.[0]?.status === 'rendered')) return;
    if (shots.some((shot) => shot.pending_job?.status === 'error')) throw new Error(JSON.stringify(shots));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A 3 MiB chapter of short paragraphs put straight into the project's folder,
// as the interface would have saved it; its first read with paragraphs gives
// it their ids. Its answer with the paragraphs, some 8 MB, is about the most
// that fits one message of a standard client.
async function largeDocument(client, projectId) {
  const paragraph = 'The fog gave the boats back one by one, and the pier took their ropes. ';
  const count = Math.ceil((3 * MIB) / (paragraph.length * 2 + 2));
  const text = Array.from({ length: count }, () => paragraph + paragraph.trim()).join('\n\n');
  fs.writeFileSync(path.join(folder, 'projects', projectId, 'long.md'), `${text}\n`);
  const file = { project_id: projectId, file_path: 'long.md', include_paragraphs: true };
  const { structuredContent: read } = await client.callTool({ name: 'read_file', arguments: file });
  if (read.paragraphs.length !== count) throw new Error(`${read.paragraphs.length} paragraphs of ${count}`);
  return file;
}

// A second sidecar driven by a plain JSON-RPC line reader: its answers are
// parsed and nothing else, so the gap to the SDK's column is the client's own
// work (its buffering and the check of each result against its schema).
async function startBareSidecar(socketPath) {
  const child = spawn(sidecarProgram, [], {
    stdio: ['pipe', 'pipe', 'ignore'],
    env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath },
  });
  let pending = null;
  let chunks = [];
  child.stdout.on('data', (chunk) => {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(10, start)) >= 0) {
      chunks.push(chunk.subarray(start, end));
      const line = Buffer.concat(chunks).toString('utf8');
      chunks = [];
      start = end + 1;
      const waiting = pending;
      pending = null;
      waiting?.(JSON.parse(line));
    }
    if (start < chunk.length) chunks.push(chunk.subarray(start));
  });
  let id = 0;
  const request = (method, params) => new Promise((resolve) => {
    pending = resolve;
    id += 1;
    child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`);
  });
  await request('initialize', { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'tolvane-bench', version: '1.0.0' } });
  child.stdin.write('{"jsonrpc":"2.0","method":"notifications/initialized"}\n');
  const call = async (name, args) => {
    const reply = await request('tools/call', { name, arguments: args });
    if (reply.error || reply.result.isError) throw new Error(`${name}: ${JSON.stringify(reply).slice(0, 300)}`);
  };
  return { call, close: () => child.stdin.end() };
}

async function time(calls, step) {
  const samples = [];
  for (let i = 0; i < calls; i += 1) {
    const started = process.hrtime.bigint();
    await step();
    samples.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  samples.sort((a, b) => a - b);
  const rank = (q) => samples[Math.min(samples.length - 1, Math.ceil(q * samples.length) - 1)];
  return { p50: rank(0.5), p99: rank(0.99) };
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-mcp-bench-'));
const host = startHost(hostProgram, folder);
const socketPath = await host.socketPath;
const transport = new StdioClientTransport({
  command: sidecarProgram,
  args: [],
  env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath },
  stderr: 'ignore',
});
const client = new Client({ name: 'tolvane-bench', version: '1.0.0' });
await client.connect(transport);
const bare = await startBareSidecar(socketPath);
const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
try {
  const { structuredContent: project } = await client.callTool({ name: 'create_project', arguments: { name: 'Bench' } });
  const content = 'a'.repeat(MIB);
  const file = { project_id: project.id, file_path: 'bench.txt' };
  const writeBody = JSON.stringify({ ...file, content });
  const bodyFile = path.join(folder, 'write.json');
  fs.writeFileSync(bodyFile, writeBody);
  await client.callTool({ name: 'write_file', arguments: { ...file, content } });
  const readTarget = `/v1/files?project_id=${project.id}&file_path=bench.txt`;
  await storyboard(client, project.id);
  const shotsTarget = `/v1/storyboard/shots?project_id=${project.id}&include_generations=true`;
  const longFile = await largeDocument(client, project.id);
  const longTarget = `/v1/files?project_id=${project.id}&file_path=long.md&include_paragraphs=true`;

  const cases = [
    [CALLS, 'get_health', 'get_health', {},
      () => direct(agent, socketPath, 'GET', '/healthz'), () => curl(socketPath, 'GET', '/healthz')],
    [CALLS, 'list_projects', 'list_projects', {},
      () => direct(agent, socketPath, 'GET', '/v1/projects'), () => curl(socketPath, 'GET', '/v1/projects')],
    [CALLS, 'read_file 1 MB', 'read_file', file,
      () => direct(agent, socketPath, 'GET', readTarget), () => curl(socketPath, 'GET', readTarget)],
    [CALLS, 'write_file 1 MB', 'write_file', { ...file, content },
      () => direct(agent, socketPath, 'PUT', '/v1/files', writeBody), () => curl(socketPath, 'PUT', '/v1/files', bodyFile)],
    [CALLS, `list_shots ${SHOTS}`, 'list_shots', { project_id: project.id, include_generations: true },
      () => direct(agent, socketPath, 'GET', shotsTarget), () => curl(socketPath, 'GET', shotsTarget)],
    [LONG_CALLS, 'read_file 3 MiB ¶', 'read_file', longFile,
      () => direct(agent, socketPath, 'GET', longTarget), () => curl(socketPath, 'GET', longTarget)],
  ];
  const ms = (value) => value.toFixed(2).padStart(8);
  const ratio = (a, b) => `${(a / b).toFixed(2)}x`.padStart(7);
  console.log(`${CALLS} calls each (${LONG_CALLS} of the 3 MiB read); milliseconds; ratio = through the sidecar / straight`);
  console.log('sdk: the MCP SDK client; bare: the same sidecar driven by a plain line reader');
  console.log('call              sdk p50      p99 | bare p50   p99 | direct p50  p99 | curl p50  p99 |'
    + ' sdk/curl p50 p99 | bare/curl p50 p99 | sdk/direct p50 p99 | bare/direct p50 p99');
  for (const [calls, name, tool, args, viaDirect, viaCurl] of cases) {
    const s = await time(calls, () => client.callTool({ name: tool, arguments: args }));
    const b = await time(calls, () => bare.call(tool, args));
    const d = await time(calls, viaDirect);
    const c = await time(calls, viaCurl);
    console.log(`${name.padEnd(16)} ${ms(s.p50)} ${ms(s.p99)} | ${ms(b.p50)} ${ms(b.p99)} | ${ms(d.p50)} ${ms(d.p99)} |`
      + ` ${ms(c.p50)} ${ms(c.p99)} | ${ratio(s.p50, c.p50)} ${ratio(s.p99, c.p99)} | ${ratio(b.p50, c.p50)} ${ratio(b.p99, c.p99)} |`
      + ` ${ratio(s.p50, d.p50)} ${ratio(s.p99, d.p99)} | ${ratio(b.p50, d.p50)} ${ratio(b.p99, d.p99)}`);
  }
} finally {
  agent.destroy();
  await client.close();
  bare.close();
  await host.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
