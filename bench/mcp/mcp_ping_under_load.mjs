// A ping's answer time through the sidecar while 20 slow tool calls are in
// flight, beside the same pings with nothing in flight (the ratio is what the
// slow calls cost a ping). The bridge is a stand-in on a Unix socket that holds
// every tool request until the pings are done; the sidecar is driven by a plain
// JSON-RPC line reader. Prints p50 and p99 of each and their ratio.
//
//   node mcp_ping_under_load.mjs <tolvane-mcp> [pings]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const [sidecarProgram, pingsText = '500'] = process.argv.slice(2);
if (!sidecarProgram) throw new Error('usage: mcp_ping_under_load.mjs <tolvane-mcp> [pings]');
const PINGS = Number(pingsText);
const IN_FLIGHT = 20;

// Answers the health route once released; counts the requests it holds.
function startSlowBridge(socketPath) {
  const held = [];
  let arrived = () => {};
  const server = http.createServer((req, res) => {
    req.resume();
    req.on('end', () => {
      held.push(() => {
        const body = JSON.stringify({ status: 'ok', user_id: 'bench', mcp_session_id: 'bench' });
        res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
        res.end(body);
      });
      arrived();
    });
  });
  const listening = new Promise((resolve) => server.listen(socketPath, resolve));
  const holding = (count) => new Promise((resolve) => {
    arrived = () => held.length >= count && resolve();
    arrived();
  });
  const release = () => held.splice(0).forEach((answer) => answer());
  const close = () => new Promise((resolve) => server.close(resolve));
  return { listening, holding, release, close };
}

function startSidecar(socketPath) {
  const child = spawn(sidecarProgram, [], {
    stdio: ['pipe', 'pipe', 'ignore'],
    env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath },
  });
  const waiting = new Map();
  let rest = '';
  child.stdout.on('data', (chunk) => {
    rest += chunk;
    let end;
    while ((end = rest.indexOf('\n')) >= 0) {
      const answer = JSON.parse(rest.slice(0, end));
      rest = rest.slice(end + 1);
      waiting.get(answer.id)?.(answer);
      waiting.delete(answer.id);
    }
  });
  let id = 0;
  const request = (method, params) => {
    id += 1;
    const answered = new Promise((resolve) => waiting.set(id, resolve));
    child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`);
    return answered;
  };
  const ended = new Promise((resolve) => child.on('exit', resolve));
  return { request, close: () => { child.stdin.end(); return ended; } };
}

async function pingTimes(sidecar) {
  const samples = [];
  for (let i = 0; i < PINGS; i += 1) {
    const started = process.hrtime.bigint();
    await sidecar.request('ping', {});
    samples.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  samples.sort((a, b) => a - b);
  const rank = (q) => samples[Math.min(samples.length - 1, Math.ceil(q * samples.length) - 1)];
  return { p50: rank(0.5), p99: rank(0.99) };
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-ping-bench-'));
const socketPath = path.join(folder, 'mcp.sock');
const bridge = startSlowBridge(socketPath);
await bridge.listening;
const sidecar = startSidecar(socketPath);
try {
  await sidecar.request('initialize', { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'tolvane-bench', version: '1.0.0' } });
  const idle = await pingTimes(sidecar);
  const calls = Array.from({ length: IN_FLIGHT }, () => sidecar.request('tools/call', { name: 'get_health' }));
  const allHeld = bridge.holding(IN_FLIGHT);
  const heldInTime = await Promise.race([allHeld.then(() => true), new Promise((resolve) => setTimeout(resolve, 10_000, false))]);
  if (!heldInTime) throw new Error(`fewer than ${IN_FLIGHT} tool calls reached the bridge`);
  const loaded = await pingTimes(sidecar);
  bridge.release();
  await Promise.all(calls);
  const ms = (value) => value.toFixed(3).padStart(8);
  console.log(`${PINGS} pings each; milliseconds; ratio = with ${IN_FLIGHT} slow calls in flight / with none`);
  console.log('case                 p50      p99');
  console.log(`none in flight  ${ms(idle.p50)} ${ms(idle.p99)}`);
  console.log(`${IN_FLIGHT} in flight    ${ms(loaded.p50)} ${ms(loaded.p99)}`);
  console.log(`ratio           ${(loaded.p50 / idle.p50).toFixed(2).padStart(7)}x ${(loaded.p99 / idle.p99).toFixed(2).padStart(7)}x`);
} finally {
  await sidecar.close();
  await bridge.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
