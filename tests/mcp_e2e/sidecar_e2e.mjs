// Drives tolvane-mcp with the MCP SDK's stdio client, as an agent host would:
// initialize, list the 24 tools (every schema compiled by a draft 2020-12
// validator, the whole listing equal to the recorded one), then a session of
// health, project and file calls and, against the in-memory bridge, one of the
// storyboard, image, narration and speech tools; against the application's
// bridge, every tool given one oversized argument.
//
//   node sidecar_e2e.mjs <tolvane-mcp> [--bridge <socket path> | --bridge-host <program>]
//
// Without --bridge (or TOLVANE_E2E_BRIDGE_SOCKET) the test starts its own
// in-memory bridge; with one it talks to that bridge instead. --bridge-host
// starts the application's windowless bridge host and talks to its socket.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startFakeBridge } from './fake_bridge.mjs';
import { productionSession } from './production_session.mjs';
import { connect, schemaValidator, startBridgeHost } from './sidecar_client.mjs';

const RECORDED_TOOLS = new URL('../fixtures/mcp_sidecar/tools_list.json', import.meta.url);

const TOOL_NAMES = [
  'create_project', 'delete_asset', 'delete_narration', 'delete_path', 'delete_project',
  'delete_shot', 'generate_asset_reference', 'generate_shot_image', 'get_health',
  'get_narration', 'list_assets', 'list_projects', 'list_shots', 'list_voices', 'narrate_file',
  'read_file', 'set_project_settings', 'set_style_bible', 'text_to_speech', 'update_project',
  'upsert_asset', 'upsert_shot', 'upsert_speaker', 'write_file',
];

function parseArguments(argv) {
  const [program, ...rest] = argv;
  if (!program) throw new Error('usage: sidecar_e2e.mjs <tolvane-mcp> [--bridge <socket path>]');
  let bridge = process.env.TOLVANE_E2E_BRIDGE_SOCKET || '';
  let bridgeHost = '';
  for (let i = 0; i < rest.length; i += 1) {
    if (rest[i] === '--bridge') bridge = rest[(i += 1)];
    else if (rest[i] === '--bridge-host') bridgeHost = rest[(i += 1)];
  }
  return { program, bridge, bridgeHost };
}

async function expectToolError(promise, errorCode) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, -32603, error.message);
    assert.equal(error.data?.error_code, errorCode, JSON.stringify(error.data));
    return true;
  });
}

async function checkToolList(client) {
  const { tools, nextCursor } = await client.listTools();
  assert.equal(nextCursor, undefined);
  assert.deepEqual(tools.map((tool) => tool.name), TOOL_NAMES);
  const ajv = schemaValidator();
  for (const tool of tools) {
    assert.ok(tool.description.length > 0, `${tool.name} has a description`);
    for (const which of ['inputSchema', 'outputSchema']) {
      assert.equal(tool[which].type, 'object', `${tool.name} ${which}`);
      assert.ok(ajv.validateSchema(tool[which]), `${tool.name} ${which}: ${ajv.errorsText(ajv.errors)}`);
      ajv.compile(tool[which]);
    }
  }
  // What the host receives is what the sidecar's own tests record, schemas and
  // descriptions byte for byte.
  assert.deepEqual(tools, JSON.parse(fs.readFileSync(RECORDED_TOOLS, 'utf8')));
}

async function agentSession(client, fake) {
  const health = await client.callTool({ name: 'get_health', arguments: {} });
  assert.equal(health.isError, false);
  assert.equal(typeof health.structuredContent.user_id, 'string');
  assert.deepEqual(JSON.parse(health.content[0].text), health.structuredContent);
  assert.deepEqual(Object.keys(health.structuredContent), ['capabilities', 'default_voice', 'engine_ready', 'user_id']);

  const project = await client.callTool({ name: 'create_project', arguments: { name: 'Sidecar end to end' } });
  const projectId = project.structuredContent.id;
  try {
    const content = '# One\n\nThe fog gave the boats back.\n\nElara waited on the pier.\n';
    const written = await client.callTool({
      name: 'write_file',
      arguments: { project_id: projectId, file_path: 'Chapters/chapter 1.md', content },
    });
    assert.equal(written.structuredContent.paragraphs.length, 2);

    const read = await client.callTool({
      name: 'read_file',
      arguments: { project_id: projectId, file_path: 'Chapters/chapter 1.md', include_paragraphs: true },
    });
    assert.equal(read.structuredContent.content, content);
    assert.deepEqual(read.structuredContent.paragraphs, written.structuredContent.paragraphs);

    const renamed = await client.callTool({
      name: 'update_project', arguments: { project_id: projectId, name: 'Sidecar renamed' },
    });
    assert.equal(renamed.isError, false);
    const { structuredContent: listed } = await client.callTool({ name: 'list_projects', arguments: {} });
    assert.ok(JSON.stringify(listed).includes('Sidecar renamed'), JSON.stringify(listed));

    const plain = await client.callTool({
      name: 'read_file', arguments: { project_id: projectId, file_path: 'Chapters/chapter 1.md' },
    });
    assert.equal(plain.structuredContent.paragraphs, undefined);

    await expectToolError(
      client.callTool({ name: 'read_file', arguments: { project_id: projectId, file_path: 'missing.md' } }),
      'file_not_found');
    const removed = await client.callTool({
      name: 'delete_path', arguments: { project_id: projectId, path: 'Chapters/chapter 1.md' },
    });
    assert.equal(removed.isError, false);
    await expectToolError(
      client.callTool({ name: 'read_file', arguments: { project_id: projectId, file_path: 'Chapters/chapter 1.md' } }),
      'file_not_found');
    await expectToolError(
      client.callTool({ name: 'delete_project', arguments: { project_id: projectId } }), 'confirm_required');
  } finally {
    await client.callTool({ name: 'delete_project', arguments: { project_id: projectId, confirm: true } });
  }

  await assert.rejects(client.callTool({ name: 'read_file', arguments: {} }), (error) => {
    assert.equal(error.code, -32602);
    assert.match(error.message, /missing field `project_id`/);
    return true;
  });

  if (fake) {
    const write = fake.requests.find((request) => request.method === 'PUT');
    assert.equal(write.headers['x-mcp-client-name'], 'tolvane-e2e-host');
    assert.equal(write.headers['x-mcp-client-version'], '1.0.0');
    assert.equal(write.headers['content-type'], 'application/json');
    assert.ok(fake.requests.some((request) =>
      request.target === `/v1/files?project_id=${projectId}&file_path=Chapters%2Fchapter%201.md&include_paragraphs=true`));
  }
}

const HEAD_LIMIT = { limit_bytes: 8192 }; // a GET's values travel in its head
const BODY_LIMIT = { limit_bytes: 8388608 };
const SPEECH_LIMIT = { limit_characters: 25000 }; // what the speech route speaks

// Every tool that takes an argument, given one of ten megabytes: each answers
// request_too_large with the limit it passed, and the session goes on.
async function oversizedSession(client) {
  const { structuredContent: project } = await client.callTool({ name: 'create_project', arguments: { name: 'Oversized' } });
  const id = project.id;
  const cases = [
    ['list_projects', 'project_id', {}, HEAD_LIMIT],
    ['read_file', 'file_path', { project_id: id }, HEAD_LIMIT],
    ['get_narration', 'file_path', { project_id: id }, HEAD_LIMIT],
    ['list_shots', 'file_path', { project_id: id }, HEAD_LIMIT],
    ['list_assets', 'asset_id', { project_id: id }, HEAD_LIMIT],
    ['create_project', 'name', {}, BODY_LIMIT],
    ['update_project', 'name', { project_id: id }, BODY_LIMIT],
    ['delete_project', 'project_id', {}, BODY_LIMIT],
    ['set_project_settings', 'description', { project_id: id }, BODY_LIMIT],
    ['write_file', 'content', { project_id: id, file_path: 'a.md' }, BODY_LIMIT],
    ['delete_path', 'path', { project_id: id }, BODY_LIMIT],
    ['narrate_file', 'speaker_id', { project_id: id, file_path: 'a.md' }, BODY_LIMIT],
    ['delete_narration', 'file_path', { project_id: id }, BODY_LIMIT],
    ['upsert_speaker', 'name', { project_id: id }, BODY_LIMIT],
    ['upsert_shot', 'beat_description', { project_id: id }, BODY_LIMIT],
    ['delete_shot', 'shot_id', { project_id: id }, BODY_LIMIT],
    ['upsert_asset', 'name', { project_id: id, asset_type: 'character' }, BODY_LIMIT],
    ['delete_asset', 'asset_id', { project_id: id }, BODY_LIMIT],
    ['set_style_bible', 'medium', { project_id: id }, BODY_LIMIT],
    ['generate_shot_image', 'prompt', { project_id: id, shot_id: 's' }, BODY_LIMIT],
    ['generate_asset_reference', 'prompt_override', { project_id: id, asset_version_id: 'v' }, BODY_LIMIT],
    ['text_to_speech', 'text', {}, SPEECH_LIMIT],
  ];
  const tenMegabytes = 'a'.repeat(10_000_000);
  for (const [name, key, others, limit] of cases) {
    await assert.rejects(client.callTool({ name, arguments: { ...others, [key]: tenMegabytes } }), (error) => {
      assert.equal(error.code, -32603, `${name}: ${error.message}`);
      assert.deepEqual(error.data, { error_code: 'request_too_large', ...limit }, name);
      return true;
    });
    await client.ping();
  }
  const { structuredContent: listed } = await client.callTool({ name: 'list_projects', arguments: { project_id: id } });
  assert.equal(listed.projects[0].name, 'Oversized');
  await client.callTool({ name: 'delete_project', arguments: { project_id: id, confirm: true } });
}

async function main() {
  const { program, bridge, bridgeHost } = parseArguments(process.argv.slice(2));
  const folder = fs.mkdtempSync(path.join('/tmp', 'mcp-e2e-'));
  let fake = null;
  let host = null;
  let socketPath = bridge;
  if (bridgeHost) {
    host = await startBridgeHost(bridgeHost, folder);
    socketPath = host.socketPath;
  } else if (!socketPath) {
    socketPath = path.join(folder, 'mcp.sock');
    fake = await startFakeBridge(socketPath, path.join(folder, 'cache', 'com.tolvane.studio', 'tts_mcp'));
  }
  const outputFolder = path.join(folder, 'out');
  try {
    const client = await connect(program, socketPath, {
      XDG_CACHE_HOME: path.join(folder, 'cache'), TOLVANE_MCP_OUTPUT_DIR: outputFolder,
    });
    assert.equal(client.getServerVersion().name, 'tolvane-mcp');
    assert.equal(client.getServerVersion().version, '0.1.0');
    assert.deepEqual(client.getServerCapabilities(), { prompts: {}, resources: {}, tools: {} });
    await checkToolList(client);
    await agentSession(client, fake);
    if (fake) await productionSession(client, fake, outputFolder);
    if (host) await oversizedSession(client);

    const { resources } = await client.listResources();
    assert.equal(resources[0].uri, 'tolvane://guide/best-practices');
    const prompt = await client.getPrompt({ name: 'init' });
    assert.match(prompt.messages[0].content.text, /--- Tolvane MCP best practices/);
    await client.close();

    // With nothing at the socket path the session still starts and lists its
    // tools; the first call says the application is not running.
    const lonely = await connect(program, path.join(folder, 'nothing-here.sock'));
    assert.equal((await lonely.listTools()).tools.length, 24);
    await expectToolError(lonely.callTool({ name: 'get_health', arguments: {} }), 'not_running');
    await lonely.close();
  } finally {
    if (fake) await fake.close();
    if (host) await host.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('sidecar end to end: ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
