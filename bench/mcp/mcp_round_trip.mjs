// The round trip of three tool calls through the sidecar beside the same
// requests sent straight to the bridge: get_health, read_file and write_file
// of a 1 MB file. The sidecar is driven by the MCP SDK's stdio client (the
// packages of tests/mcp_e2e); the bridge is the windowless host on real
// stores. Straight requests go out twice: from this process over a kept
// connection (the bridge's own time) and as one `curl --unix-socket` per call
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
const MIB = 1024 * 1024;
// The headers the sidecar sends; the bridge reads a body only as JSON.
const CLIENT_HEADERS = { 'X-MCP-Client-Name': 'tolvane-bench', 'X-MCP-Client-Version': '1.0.0' };

function startHost(folder) {
  const host = spawn(hostProgram, ['--data-dir', folder], { stdio: ['pipe', 'pipe', 'ignore'] });
  const socketPath = new Promise((resolve, reject) => {
    let text = '';
    // Every later line (a change notification) is read and dropped.
    host.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    host.on('exit', (code) => reject(new Error(`the bridge host ended (${code})`)));
  });
  const stop = () => new Promise((resolve) => {
    host.on('exit', resolve);
    host.stdin.end();
  });
  return { socketPath, stop };
}

function direct(agent, socketPath, method, target, body) {
  return new Promise((resolve, reject) => {
    const headers = { ...CLIENT_HEADERS };
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    const request = http.request({ agent, socketPath, method, path: target, headers }, (reply) => {
      reply.resume();
      reply.on('end', () => (reply.statusCode === 200 ? resolve() : reject(new Error(`${target}: ${reply.statusCode}`))));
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
const host = startHost(folder);
const socketPath = await host.socketPath;
const transport = new StdioClientTransport({
  command: sidecarProgram,
  args: [],
  env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath },
  stderr: 'ignore',
});
const client = new Client({ name: 'tolvane-bench', version: '1.0.0' });
await client.connect(transport);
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

  const cases = [
    ['get_health', () => client.callTool({ name: 'get_health', arguments: {} }),
      () => direct(agent, socketPath, 'GET', '/healthz'), () => curl(socketPath, 'GET', '/healthz')],
    ['read_file 1 MB', () => client.callTool({ name: 'read_file', arguments: file }),
      () => direct(agent, socketPath, 'GET', readTarget), () => curl(socketPath, 'GET', readTarget)],
    ['write_file 1 MB', () => client.callTool({ name: 'write_file', arguments: { ...file, content } }),
      () => direct(agent, socketPath, 'PUT', '/v1/files', writeBody), () => curl(socketPath, 'PUT', '/v1/files', bodyFile)],
  ];
  const ms = (value) => value.toFixed(2).padStart(8);
  const ratio = (a, b) => `${(a / b).toFixed(2)}x`.padStart(7);
  console.log(`${CALLS} calls each; milliseconds; ratio = sidecar / straight`);
  console.log('call             sidecar p50  p99 | direct p50  p99 | curl p50  p99 | vs direct p50 p99 | vs curl p50 p99');
  for (const [name, viaSidecar, viaDirect, viaCurl] of cases) {
    const s = await time(CALLS, viaSidecar);
    const d = await time(CALLS, viaDirect);
    const c = await time(CALLS, viaCurl);
    console.log(`${name.padEnd(16)} ${ms(s.p50)} ${ms(s.p99)} | ${ms(d.p50)} ${ms(d.p99)} | ${ms(c.p50)} ${ms(c.p99)} |`
      + ` ${ratio(s.p50, d.p50)} ${ratio(s.p99, d.p99)} | ${ratio(s.p50, c.p50)} ${ratio(s.p99, c.p99)}`);
  }
} finally {
  agent.destroy();
  await client.close();
  await host.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
