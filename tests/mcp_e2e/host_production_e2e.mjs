// An agent's whole production chain through the sidecar against the
// windowless bridge host on real stores, with its speech stand-in and its
// cloud stand-in for images: a project and a narrated, illustrated chapter
// built, polled to their ends and taken apart again, each change announced.
//
//   node host_production_e2e.mjs <tolvane-mcp> <tolvane-bridge-host>
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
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

// The host's notifications since `from`, as "domain" strings of this project.
function announced(host, projectId, from) {
  return host.changes.slice(from).filter((change) => change.projectId === projectId).map((change) => change.domain);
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
  const [program, hostProgram] = process.argv.slice(2);
  if (!program || !hostProgram) throw new Error('usage: host_production_e2e.mjs <tolvane-mcp> <tolvane-bridge-host>');
  const folder = fs.mkdtempSync(path.join('/tmp', 'mcp-prod-'));
  const host = await startBridgeHost(hostProgram, folder, ['--speech-stand-in', '--cloud-images']);
  try {
    const client = await connect(program, host.socketPath, { XDG_CACHE_HOME: path.join(folder, 'cache') });
    const { id: projectId } = await call(client, 'create_project', { name: 'Host production' });
    const projectFolder = path.join(folder, 'projects', projectId);
    await call(client, 'set_project_settings', { project_id: projectId, enable_tts: true });
    const written = await call(client, 'write_file', { project_id: projectId, file_path: FILE, content: CONTENT });
    const read = await call(client, 'read_file', { project_id: projectId, file_path: FILE, include_paragraphs: true });
    assert.equal(read.content, CONTENT);
    assert.deepEqual(read.paragraphs, written.paragraphs);
    const paragraphs = read.paragraphs.map((p) => p.id);
    assert.equal(paragraphs.length, 2);
    assert.deepEqual(announced(host, projectId, 0), ['project', 'settings', 'files', 'narration', 'shots']);

    let mark = host.changes.length;
    const audio = await narrate(client, projectId, paragraphs);
    assert.ok(announced(host, projectId, mark).every((domain) => domain === 'narration'));
    assert.ok(announced(host, projectId, mark).length >= 2, 'the speaker and the run');

    mark = host.changes.length;
    const { assetId, shotId, files } = await illustrate(client, projectId, paragraphs);
    const storyboard = announced(host, projectId, mark);
    assert.ok(storyboard.filter((domain) => domain === 'assets').length >= 2, storyboard.join());
    assert.ok(storyboard.filter((domain) => domain === 'shots').length >= 2, storyboard.join());

    // Taken apart again, each step announced under its own domain.
    const steps = [
      ['delete_shot', { project_id: projectId, shot_id: shotId }, { deleted: true }, 'shots'],
      ['delete_asset', { project_id: projectId, asset_id: assetId }, { deleted: true }, 'assets'],
      ['delete_narration', { project_id: projectId, file_path: FILE }, { deleted: 2 }, 'narration'],
      ['delete_path', { project_id: projectId, path: FILE }, undefined, 'files'],
    ];
    for (const [name, args, expected, domain] of steps) {
      mark = host.changes.length;
      const result = await call(client, name, args);
      if (expected) assert.deepEqual(result, expected, name);
      assert.ok(announced(host, projectId, mark).includes(domain), `${name}: ${announced(host, projectId, mark)}`);
    }
    for (const gone of [...audio, files[0]]) assert.equal(fs.existsSync(gone), false, gone);
    assert.deepEqual(await call(client, 'list_shots', { project_id: projectId }), { shots: [] });

    mark = host.changes.length;
    await call(client, 'delete_project', { project_id: projectId, confirm: true });
    assert.deepEqual(announced(host, projectId, mark), ['project']);
    assert.equal(fs.existsSync(projectFolder), false);
    await client.close();
  } finally {
    await host.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log('host production end to end: ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
