// An agent's whole production chain through the sidecar: a project and a
// narrated, illustrated chapter built, polled to their ends and taken apart
// again. Against the windowless bridge host on real stores, with its speech
// stand-in and its cloud stand-in for images, each change's notification is
// checked here; against a running application's socket (--bridge) the window
// checks what it heard. With --hold the session stops once the storyboard is
// built, prints "held <project id> <shot id>" and goes on to the teardown at
// the next line of its standard input.
//
//   node host_production_e2e.mjs <tolvane-mcp> (<tolvane-bridge-host> | --bridge <socket>) [--hold]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { call } from './production_session.mjs';
import { connect, startBridgeHost } from './sidecar_client.mjs';

const FILE = 'Chapters/one.md';
const CONTENT = '# One\n\nThe fog gave the boats back.\n\nElara waited on the pier.\n';

// Calls `name` until `done` holds for its result, for up to about twenty seconds.
async function poll(client, name, args, done) {
  let result;
  for (let attempt = 0; attempt < 200; attempt += 1) {
    result = await call(client, name, args);
    if (done(result)) return result;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${name} still pending: ${JSON.stringify(result)}`);
}

// Notifications are checked only where the host's are read: `changes` is
// null against an application's socket.
function notices(changes) {
  return {
    mark: () => changes?.length ?? 0,
    // The domains announced for this project since `from`; checked by `check` when read.
    expect: (projectId, from, check) => {
      if (changes) check(changes.slice(from).filter((c) => c.projectId === projectId).map((c) => c.domain));
    },
  };
}

function parseArguments(argv) {
  const [program, ...rest] = argv;
  const options = { program, hostProgram: '', bridge: '', hold: false };
  for (let i = 0; i < rest.length; i += 1) {
    if (rest[i] === '--bridge') options.bridge = rest[(i += 1)];
    else if (rest[i] === '--hold') options.hold = true;
    else options.hostProgram = rest[i];
  }
  if (!program || !(options.hostProgram || options.bridge)) {
    throw new Error('usage: host_production_e2e.mjs <tolvane-mcp> (<tolvane-bridge-host> | --bridge <socket>) [--hold]');
  }
  return options;
}

async function held(projectId, shotId) {
  console.log(`held ${projectId} ${shotId}`);
  const lines = readline.createInterface({ input: process.stdin });
  await new Promise((resolve) => lines.once('line', resolve));
  lines.close();
}

async function narrate(client, projectId, paragraphs) {
  const file = { project_id: projectId, file_path: FILE };
  const { voices } = await call(client, 'list_voices', {});
  const speaker = await call(client, 'upsert_speaker', { project_id: projectId, name: 'Narrator', voice: voices[0] });
  const job = await call(client, 'narrate_file', { ...file, speaker_id: speaker.speaker_id });
  assert.equal(job.status, 'started', JSON.stringify(job));
  assert.equal(job.queued, paragraphs.length);
  const state = await poll(client, 'get_narration', file,
    (result) => !result.running && result.paragraphs.every((p) => p.status !== 'pending' && p.status !== 'rendering'));
  assert.equal('job_error' in state, false, JSON.stringify(state));
  assert.deepEqual(state.paragraphs.map((p) => [p.paragraph_id, p.status]), paragraphs.map((id) => [id, 'rendered']));
  for (const paragraph of state.paragraphs) {
    assert.ok(path.isAbsolute(paragraph.audio_path), paragraph.audio_path);
    assert.ok(fs.statSync(paragraph.audio_path).size > 44, paragraph.audio_path);
  }
  return state.paragraphs.map((p) => p.audio_path);
}

async function illustrate(client, projectId, paragraphs) {
  const { assets: [elara] } = await call(client, 'upsert_asset', {
    project_id: projectId, asset_type: 'character', name: 'Elara', visual_reference_prompt: 'a tall woman in dented plate',
  });
  const versionId = elara.current_version_id;
  const sheet = await call(client, 'generate_asset_reference', { project_id: projectId, asset_version_id: versionId });
  const library = await poll(client, 'list_assets',
    { project_id: projectId, asset_id: elara.asset_id, include_reference_images: true },
    (result) => result.assets[0].versions[0].pending_job?.status !== 'running');
  const [version] = library.assets[0].versions;
  assert.deepEqual(version.pending_job, { status: 'done' });
  const reference = version.reference_images.find((image) => image.reference_image_id === sheet.reference_image_id);
  assert.ok(reference, JSON.stringify(version));
  assert.ok(fs.statSync(reference.image_path).isFile(), reference.image_path);

  const { shots: [shot] } = await call(client, 'upsert_shot', {
    project_id: projectId, file_path: FILE, start_paragraph_id: paragraphs[0], end_paragraph_id: paragraphs.at(-1),
    subject_asset_version_id: versionId, title: 'Pier',
  });
  assert.equal(shot.status, 'anchored');
  const render = await call(client, 'generate_shot_image', {
    project_id: projectId, shot_id: shot.shot_id, prompt: 'Elara on the pier at dawn',
  });
  assert.equal(render.status, 'generating');
  const listed = await poll(client, 'list_shots',
    { project_id: projectId, shot_id: shot.shot_id, include_generations: true },
    (result) => result.shots[0].pending_job?.status !== 'running');
  const [still] = listed.shots[0].generations;
  assert.deepEqual(listed.shots[0].pending_job, { status: 'done' });
  assert.equal(still.generation_id, render.generation_id);
  assert.equal(still.status, 'rendered');
  assert.ok(path.isAbsolute(still.image_path) && fs.statSync(still.image_path).isFile(), still.image_path);
  return { assetId: elara.asset_id, shotId: shot.shot_id, files: [reference.image_path, still.image_path] };
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const folder = fs.mkdtempSync(path.join('/tmp', 'mcp-prod-'));
  const host = options.hostProgram
    ? await startBridgeHost(options.hostProgram, folder, ['--speech-stand-in', '--cloud-images'])
    : null;
  const notes = notices(host?.changes ?? null);
  try {
    const client = await connect(options.program, host?.socketPath ?? options.bridge,
      { XDG_CACHE_HOME: path.join(folder, 'cache') });
    const { id: projectId } = await call(client, 'create_project', { name: 'Host production' });
    await call(client, 'set_project_settings', { project_id: projectId, enable_tts: true });
    const written = await call(client, 'write_file', { project_id: projectId, file_path: FILE, content: CONTENT });
    const read = await call(client, 'read_file', { project_id: projectId, file_path: FILE, include_paragraphs: true });
    assert.equal(read.content, CONTENT);
    assert.deepEqual(read.paragraphs, written.paragraphs);
    const paragraphs = read.paragraphs.map((p) => p.id);
    assert.equal(paragraphs.length, 2);
    notes.expect(projectId, 0, (domains) => assert.deepEqual(domains, ['project', 'settings', 'files', 'narration', 'shots']));

    let mark = notes.mark();
    const audio = await narrate(client, projectId, paragraphs);
    notes.expect(projectId, mark, (domains) => {
      assert.ok(domains.every((domain) => domain === 'narration'), domains.join());
      assert.ok(domains.length >= 2, 'the speaker and the run');
    });

    mark = notes.mark();
    const { assetId, shotId, files } = await illustrate(client, projectId, paragraphs);
    notes.expect(projectId, mark, (domains) => {
      assert.ok(domains.filter((domain) => domain === 'assets').length >= 2, domains.join());
      assert.ok(domains.filter((domain) => domain === 'shots').length >= 2, domains.join());
    });
    if (options.hold) await held(projectId, shotId);

    // Taken apart again, each step announced under its own domain.
    const steps = [
      ['delete_shot', { project_id: projectId, shot_id: shotId }, { deleted: true }, 'shots'],
      ['delete_asset', { project_id: projectId, asset_id: assetId }, { deleted: true }, 'assets'],
      ['delete_narration', { project_id: projectId, file_path: FILE }, { deleted: 2 }, 'narration'],
      ['delete_path', { project_id: projectId, path: FILE }, undefined, 'files'],
    ];
    for (const [name, args, expected, domain] of steps) {
      mark = notes.mark();
      const result = await call(client, name, args);
      if (expected) assert.deepEqual(result, expected, name);
      notes.expect(projectId, mark, (domains) => assert.ok(domains.includes(domain), `${name}: ${domains}`));
    }
    for (const gone of [...audio, files[0]]) assert.equal(fs.existsSync(gone), false, gone);
    assert.deepEqual(await call(client, 'list_shots', { project_id: projectId }), { shots: [] });

    mark = notes.mark();
    await call(client, 'delete_project', { project_id: projectId, confirm: true });
    notes.expect(projectId, mark, (domains) => assert.deepEqual(domains, ['project']));
    assert.equal((await call(client, 'list_projects', {})).projects.some((p) => p.id === projectId), false);
    await client.close();
  } finally {
    await host?.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('host production end to end: ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
