// An agent's production session against the in-memory bridge: a character and
// a shot, a style bible and two renders polled to their end, a narrated
// chapter, and a line of speech moved into the host's output folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

export async function call(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result)}`);
  assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent, name);
  return result.structuredContent;
}

async function refused(client, name, args, errorCode, message) {
  await assert.rejects(client.callTool({ name, arguments: args }), (error) => {
    assert.equal(error.code, -32603, error.message);
    assert.equal(error.data?.error_code, errorCode, JSON.stringify(error.data));
    if (message) assert.equal(error.message.replace(/^MCP error -32603: /, ''), message);
    return true;
  });
}

function keysSorted(value) {
  if (Array.isArray(value)) return value.every(keysSorted);
  if (value === null || typeof value !== 'object') return true;
  const keys = Object.keys(value);
  return keys.every((key, i) => i === 0 || keys[i - 1] < key) && Object.values(value).every(keysSorted);
}

async function storyboard(client, projectId) {
  const { assets: [elara] } = await call(client, 'upsert_asset', {
    project_id: projectId, asset_type: 'character', name: 'Elara', description: 'a tall woman in dented plate',
  });
  assert.equal(elara.versions.length, 1);
  const versionId = elara.current_version_id;
  assert.equal(elara.versions[0].version_id, versionId);

  const { shots: [shot] } = await call(client, 'upsert_shot', {
    project_id: projectId, file_path: 'Chapters/one.md', start_paragraph_id: 'p_1', end_paragraph_id: 'p_2',
    subject_asset_version_id: versionId, items: [],
  });
  assert.equal(shot.status, 'anchored');
  assert.equal(shot.generations, undefined);
  const { shots: [renamed] } = await call(client, 'upsert_shot', { project_id: projectId, shot_id: shot.shot_id, title: 'Pier' });
  assert.equal(renamed.title, 'Pier');
  assert.equal(renamed.subject_asset_version_id, versionId);

  await refused(client, 'set_style_bible', { project_id: projectId, palette: 'teal' }, 'invalid_input',
    'A style bible starts from its medium — the substrate and mark-making every render shares. ' +
    'Pass `medium` (e.g. "colour illustration with black ink linework") on the first call.');
  const bible = await call(client, 'set_style_bible', { project_id: projectId, medium: ' ink wash ', line: '' });
  assert.deepEqual(bible, { aspect: 'screen', light_logic: '', medium: 'ink wash', palette: '' });

  const render = await call(client, 'generate_shot_image', {
    project_id: projectId, shot_id: shot.shot_id, prompt: 'Elara on the pier', from_style_bible: true, seed: -1,
  });
  assert.deepEqual(Object.keys(render), ['generation_id', 'prompt', 'shot_id', 'status']);
  assert.equal(render.status, 'generating');
  assert.equal(render.prompt, 'ink wash. Elara on the pier');
  await refused(client, 'generate_shot_image', { project_id: projectId, shot_id: shot.shot_id, prompt: 'again' },
    'generation_in_progress');

  // Poll as the description says: the entry goes from generating to rendered.
  const polls = [];
  for (let i = 0; i < 2; i += 1) {
    const { shots } = await call(client, 'list_shots', { project_id: projectId, shot_id: shot.shot_id, include_generations: true });
    polls.push(shots[0]);
  }
  assert.deepEqual(polls.map((s) => s.pending_job), [{ status: 'running' }, { status: 'done' }]);
  assert.equal(polls[0].generations[0].status, 'generating');
  assert.equal(polls[0].generations[0].image_path, undefined);
  assert.equal(polls[1].generations[0].generation_id, render.generation_id);
  assert.ok(path.isAbsolute(polls[1].generations[0].image_path));
  assert.ok(keysSorted(polls[1]), JSON.stringify(polls[1]));

  const sheet = await call(client, 'generate_asset_reference', { project_id: projectId, asset_version_id: versionId });
  assert.equal(sheet.prompt, 'a tall woman in dented plate');
  await call(client, 'list_assets', { project_id: projectId, include_reference_images: true });
  const library = await call(client, 'list_assets', { project_id: projectId, asset_id: elara.asset_id, include_reference_images: true });
  const [version] = library.assets[0].versions;
  assert.equal(version.pending_job.status, 'done');
  assert.equal(version.reference_images[0].reference_image_id, sheet.reference_image_id);
  assert.equal(version.reference_images[0].starred, true);
  assert.deepEqual(library.style_bible, bible);
  const plain = await call(client, 'list_assets', { project_id: projectId });
  assert.equal(plain.assets[0].versions[0].reference_images, undefined);

  assert.deepEqual(await call(client, 'delete_shot', { project_id: projectId, shot_id: shot.shot_id, generation_id: render.generation_id }), { deleted: true });
  await refused(client, 'delete_shot', { project_id: projectId, shot_id: shot.shot_id, generation_id: render.generation_id }, 'not_found');
  assert.deepEqual(await call(client, 'delete_shot', { project_id: projectId, shot_id: shot.shot_id }), { deleted: true });
  assert.deepEqual(await call(client, 'list_shots', { project_id: projectId }), { shots: [] });
  assert.deepEqual(await call(client, 'delete_asset', { project_id: projectId, asset_id: elara.asset_id }), { deleted: true });
  await refused(client, 'delete_asset', { project_id: projectId, asset_id: elara.asset_id }, 'not_found',
    'No asset with that id exists in this Tolvane Studio project. Call list_assets to see the project\'s assets and their ids.');
}

async function narration(client, projectId) {
  const file = { project_id: projectId, file_path: 'Chapters/one.md' };
  await refused(client, 'narrate_file', { ...file, speaker_id: 'nobody' }, 'tts_disabled',
    'TTS is not enabled for this project, so narration would be invisible in Tolvane Studio. Call set_project_settings with enable_tts: true, then narrate again.');
  await call(client, 'set_project_settings', { project_id: projectId, enable_tts: true });
  await refused(client, 'narrate_file', { ...file, speaker_id: 'nobody' }, 'speaker_not_found');

  const { voices } = await call(client, 'list_voices', {});
  const speaker = await call(client, 'upsert_speaker', { project_id: projectId, name: 'Narrator', voice: voices[1] });
  assert.deepEqual(Object.keys(speaker), ['name', 'speaker_id', 'voice']);
  const job = await call(client, 'narrate_file', { ...file, speaker_id: speaker.speaker_id });
  assert.deepEqual(job, { queued: 2, skipped_in_progress: 0, skipped_rendered: 0, status: 'started', total: 2 });

  const state = await call(client, 'get_narration', file);
  assert.equal(state.running, false);
  assert.equal('job_error' in state, false);
  assert.equal(state.tts_enabled, true);
  assert.deepEqual(state.speakers, [{ id: speaker.speaker_id, name: 'Narrator', voice: voices[1] }]);
  assert.deepEqual(state.paragraphs.map((p) => [p.paragraph_id, p.status]), [['p_1', 'rendered'], ['p_2', 'rendered']]);
  assert.ok(state.paragraphs.every((p) => path.isAbsolute(p.audio_path)));
  assert.deepEqual(await call(client, 'delete_narration', file), { deleted: 2 });
}

async function speech(client, outputFolder) {
  const spoken = await call(client, 'text_to_speech', { text: 'The fog gave the boats back.', speed: 9 });
  assert.equal(spoken.voice, 'am_michael');
  assert.equal(spoken.duration_ms, 420);
  assert.equal(path.dirname(spoken.audio_path), outputFolder);
  assert.match(path.basename(spoken.audio_path), /^sess_.+\.wav$/);
  assert.equal(fs.readFileSync(spoken.audio_path, 'utf8'), 'RIFF');
}

export async function productionSession(client, fake, outputFolder) {
  const { id: projectId } = await call(client, 'create_project', { name: 'Production end to end' });
  try {
    await call(client, 'write_file', {
      project_id: projectId, file_path: 'Chapters/one.md',
      content: '# One\n\nThe fog gave the boats back.\n\nElara waited on the pier.\n',
    });
    await storyboard(client, projectId);
    await narration(client, projectId);
    await speech(client, outputFolder);
  } finally {
    await call(client, 'delete_project', { project_id: projectId, confirm: true });
  }

  const sent = (target) => fake.requests.filter((request) => request.target === target);
  const [render] = sent('/v1/imagegen/shot');
  assert.equal(render.body.startsWith(`{"project_id":"${projectId}","shot_id":`), true);
  assert.ok(render.body.endsWith('"prompt":"Elara on the pier","seed":-1,"from_style_bible":true}'), render.body);
  const [synthesis] = sent('/v1/tts/synthesize');
  assert.equal(synthesis.body, '{"text":"The fog gave the boats back.","voice":"am_michael","speed":4.0}');
  assert.equal(sent(`/v1/narration?project_id=${projectId}&file_path=Chapters%2Fone.md`).length, 1);
}
