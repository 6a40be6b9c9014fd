// An agent that does what it is told: connects the MCP SDK's stdio client to tolvane-mcp
// on the given bridge socket, then reads one tool call a line from standard input
// ({"name", "arguments"}) and prints one answer a line ({"ok": structured result} or
// {"error": message}). It ends when standard input closes.
//   node scripted_agent.mjs <tolvane-mcp> --bridge <socket path>
import readline from 'node:readline';
import { connect } from './sidecar_client.mjs';

const [program, flag, socketPath] = process.argv.slice(2);
if (!program || flag !== '--bridge' || !socketPath) {
  console.error('usage: scripted_agent.mjs <tolvane-mcp> --bridge <socket path>');
  process.exit(2);
}

const client = await connect(program, socketPath);
const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  if (line.trim() === '') continue;
  const { name, arguments: args } = JSON.parse(line);
  try {
    const result = await client.callTool({ name, arguments: args });
    console.log(JSON.stringify(result.isError ? { error: JSON.stringify(result.content) } : { ok: result.structuredContent }));
  } catch (error) {
    console.log(JSON.stringify({ error: String(error?.message ?? error) }));
  }
}
await client.close();
