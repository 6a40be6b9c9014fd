// What every session script needs to reach the sidecar: the windowless bridge
// host started as a child, and the MCP SDK's stdio client connected to
// tolvane-mcp with a validator that checks each result against its schema.
import { spawn } from 'node:child_process';
import os from 'node:os';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import Ajv2020 from 'ajv/dist/2020.js';

export function schemaValidator() {
  const ajv = new Ajv2020({ strict: false });
  // The width formats of numbers are annotations; any value of the type passes.
  for (const format of ['int32', 'uint32', 'int64', 'uint64', 'float', 'double']) ajv.addFormat(format, true);
  return ajv;
}

// The bridge host prints its socket path first, then one line per change
// ("mcp-data-changed <json>", kept parsed in `changes`), and ends when its
// standard input closes.
export async function startBridgeHost(hostProgram, folder, extraArguments = []) {
  const host = spawn(hostProgram, ['--data-dir', folder, ...extraArguments], { stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  host.stderr.on('data', (chunk) => (output += chunk));
  const changes = [];
  const socketPath = await new Promise((resolve, reject) => {
    let text = '';
    let first = true;
    host.stdout.on('data', (chunk) => {
      text += chunk;
      let end;
      while ((end = text.indexOf('\n')) >= 0) {
        const line = text.slice(0, end).trim();
        text = text.slice(end + 1);
        if (first) {
          first = false;
          resolve(line);
        } else if (line.startsWith('mcp-data-changed ')) {
          changes.push(JSON.parse(line.slice('mcp-data-changed '.length)));
        }
      }
    });
    host.on('exit', (code) => reject(new Error(`the bridge host ended (${code}): ${output}`)));
  });
  const stop = () => new Promise((resolve) => {
    host.on('exit', resolve);
    host.stdin.end();
  });
  return { socketPath, changes, stop };
}

export async function connect(program, socketPath, extraEnv = {}) {
  const transport = new StdioClientTransport({
    command: program,
    args: [],
    env: { PATH: process.env.PATH ?? '', HOME: os.tmpdir(), TOLVANE_MCP_BASE_PATH: socketPath, ...extraEnv },
    stderr: 'pipe',
  });
  // Results are checked against their output schemas by a draft 2020-12
  // validator that knows the number formats the schemas name.
  const client = new Client({ name: 'tolvane-e2e-host', version: '1.0.0' },
    { jsonSchemaValidator: new AjvJsonSchemaValidator(schemaValidator()) });
  await client.connect(transport);
  return client;
}
