// Files near the bridge's 8 MiB body limit written and read back through the
// MCP SDK's stdio client, which reads at most 10 MiB a message: prose, short
// lines and short paragraphs. Every call is answered in a message the client
// reads (a write whose answer could not be is refused with nothing written),
// and the session goes on after each.
//
//   node large_files_e2e.mjs <tolvane-mcp> <tolvane-bridge-host>
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { connect, startBridgeHost } from './sidecar_client.mjs';

const BODY_LIMIT = 8388608;
// What an answer may hold for the client to read it: its 10 MiB less a read
// of its pipe and the rest of the answer's line.
const RESULT_LIMIT = 10 * 1024 * 1024 - 128 * 1024;

// Units numbered from 0 until the content, written as a JSON string, leaves
// room in the body for the other members; one paragraph each.
function nearTheLimit(unit) {
  const budget = BODY_LIMIT - 4096;
  const parts = [];
  let bytes = 0;
  for (let i = 0; ; i += 1) {
    const part = unit(i);
    const escaped = JSON.stringify(part).length - 2;
    if (bytes + escaped > budget) break;
    parts.push(part);
    bytes += escaped;
  }
  return { content: parts.join(''), paragraphs: parts.length };
}

const number = (i) => String(i).padStart(7, '0');
const SENTENCE = 'The fog gave the boats back one by one, and Elara counted them from the pier. ';
const CASES = [
  { name: 'prose', ...nearTheLimit((i) => `${SENTENCE.repeat(8)}${number(i)}.\n\n`) },
  { name: 'short lines', ...nearTheLimit((i) => `Line ${number(i)}.\n`) },
  { name: 'short paragraphs', ...nearTheLimit((i) => `Word ${number(i)}.\n\n`) },
];

async function refusedAsTooLarge(promise, advice) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, -32603, error.message);
    assert.equal(error.data?.error_code, 'answer_too_large', JSON.stringify(error.data));
    assert.equal(error.data.limit_bytes, RESULT_LIMIT);
    assert.ok(error.data.answer_bytes > RESULT_LIMIT, JSON.stringify(error.data));
    assert.ok(error.message.includes(`more than the ${RESULT_LIMIT} bytes`), error.message);
    assert.match(error.message, advice);
    return true;
  });
}

// One file: written, then read without and with its paragraphs. Returns what
// each call came to, and the size of each answer refused.
async function writeAndRead(client, projectId, { name, content, paragraphs }) {
  const file = `${name.replace(' ', '-')}.md`;
  const outcomes = [];
  let written = null;
  try {
    written = await client.callTool({ name: 'write_file', arguments: { project_id: projectId, file_path: file, content } });
    assert.equal(written.structuredContent.file_path, file);
    assert.equal(written.structuredContent.paragraphs.length, paragraphs);
    // The text item repeats the result, or says that it is too long to.
    const text = written.content[0].text;
    if (!text.startsWith('The result is in structuredContent alone')) {
      assert.deepEqual(JSON.parse(text), written.structuredContent);
    }
    outcomes.push('written');
  } catch (error) {
    if (error.data?.error_code !== 'answer_too_large') throw error;
    await refusedAsTooLarge(Promise.reject(error), /nothing was written\. Split the content into smaller files/);
    outcomes.push(`write refused (${error.data.answer_bytes} bytes)`);
  }
  await client.ping();

  if (!written) {
    // Nothing landed: the agent's existence check says so.
    await assert.rejects(
      client.callTool({ name: 'read_file', arguments: { project_id: projectId, file_path: file } }),
      (error) => error.data?.error_code === 'file_not_found');
    return outcomes;
  }
  const plain = await client.callTool({ name: 'read_file', arguments: { project_id: projectId, file_path: file } });
  assert.equal(plain.structuredContent.content, content);
  outcomes.push('read');
  try {
    const full = await client.callTool({
      name: 'read_file', arguments: { project_id: projectId, file_path: file, include_paragraphs: true },
    });
    assert.deepEqual(full.structuredContent.paragraphs, written.structuredContent.paragraphs);
    outcomes.push('read with paragraphs');
  } catch (error) {
    if (error.data?.error_code !== 'answer_too_large') throw error;
    await refusedAsTooLarge(Promise.reject(error), /Read it without include_paragraphs/);
    outcomes.push(`paragraphs refused (${error.data.answer_bytes} bytes)`);
  }
  await client.ping();
  return outcomes;
}

async function main() {
  const [program, bridgeHost] = process.argv.slice(2);
  if (!program || !bridgeHost) throw new Error('usage: large_files_e2e.mjs <tolvane-mcp> <tolvane-bridge-host>');
  const folder = fs.mkdtempSync(path.join('/tmp', 'mcp-large-'));
  const host = await startBridgeHost(bridgeHost, folder);
  try {
    const client = await connect(program, host.socketPath);
    const { structuredContent: project } = await client.callTool({ name: 'create_project', arguments: { name: 'Large files' } });
    const outcomes = {};
    for (const c of CASES) outcomes[c.name] = await writeAndRead(client, project.id, c);
    console.log(JSON.stringify(outcomes));
    // Prose this long is written and read back; its paragraphs come with
    // the content only when they fit. Lines and paragraphs this short make
    // answers four times as long as the file, so they are refused unwritten.
    const kinds = Object.fromEntries(
      Object.entries(outcomes).map(([name, steps]) => [name, steps.map((step) => step.replace(/ \(.*\)$/, ''))]));
    assert.deepEqual(kinds, {
      prose: ['written', 'read', 'paragraphs refused'],
      'short lines': ['write refused'],
      'short paragraphs': ['write refused'],
    });

    // A small file is still answered with its copy as text.
    const small = await client.callTool({
      name: 'write_file', arguments: { project_id: project.id, file_path: 'small.md', content: 'One.\n\nTwo.\n' },
    });
    assert.deepEqual(JSON.parse(small.content[0].text), small.structuredContent);
    await client.callTool({ name: 'delete_project', arguments: { project_id: project.id, confirm: true } });
    await client.close();
  } finally {
    await host.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('large files end to end: ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
