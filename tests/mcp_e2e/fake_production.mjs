// The storyboard, image, narration and speech routes of the in-memory bridge:
// enough state for one agent session to build a shot, render it, narrate a
// chapter and speak a line, with the refusals an agent meets on the way.
import fs from 'node:fs';
import path from 'node:path';
import { randomUUID } from 'node:crypto';

const VOICES = ['am_michael', 'bf_alice'];

const MEDIUM_FIRST =
  'A style bible starts from its medium — the substrate and mark-making every render shares. ' +
  'Pass `medium` (e.g. "colour illustration with black ink linework") on the first call.';

function stateOf(project) {
  if (!project.production) {
    project.production = {
      shots: new Map(), assets: new Map(), bible: null, tts: false,
      speakers: [], narration: new Map(), runs: new Map(),
    };
  }
  return project.production;
}

// A render "finishes" the first time its target is listed after it started,
// so the agent sees one poll of "running" and then "done".
function settle(state, key) {
  const run = state.runs.get(key);
  if (!run) return undefined;
  if (run.status === 'running' && run.seen) {
    run.status = 'done';
    run.entry.status = 'rendered';
    run.entry.image_path = `/tmp/tolvane-e2e/${run.entry.id}.png`;
  }
  run.seen = true;
  return { status: run.status };
}

function shotView(state, shot, withGenerations) {
  const job = withGenerations ? settle(state, `shot:${shot.shot_id}`) : undefined;
  const { generations, ...rest } = shot;
  const view = { ...rest };
  if (withGenerations) {
    view.generations = generations.map(({ id, ...g }) => ({ generation_id: id, ...g }));
    if (job) view.pending_job = job;
  }
  return view;
}

function assetView(state, asset, withImages) {
  return {
    ...asset,
    versions: asset.versions.map(({ images, ...version }) => {
      if (!withImages) return version;
      const job = settle(state, `version:${version.version_id}`);
      return {
        ...version,
        reference_images: images.map(({ id, ...image }) => ({ reference_image_id: id, ...image })),
        ...(job ? { pending_job: job } : {}),
      };
    }),
  };
}

function versionById(state, versionId) {
  for (const asset of state.assets.values()) {
    const version = asset.versions.find((v) => v.version_id === versionId);
    if (version) return version;
  }
  return undefined;
}

function startRender(state, key, entries, prompt, fromBible, refuse, res, facts) {
  if (state.runs.get(key)?.status === 'running') {
    return refuse(res, 409, 'generation_in_progress',
      'A render for this target is already running. Poll until it finishes, then try again.', facts);
  }
  if (fromBible && !state.bible) {
    return refuse(res, 409, 'style_bible_missing',
      'This project has no style bible yet. Call set_style_bible first.', facts);
  }
  const entry = { id: randomUUID(), status: 'generating', created_at: new Date().toISOString() };
  entries.unshift(entry);
  state.runs.set(key, { status: 'running', entry, seen: false });
  const sent = fromBible ? `${state.bible.medium}. ${prompt}` : prompt;
  return { id: entry.id, prompt: sent };
}

// Answers a production route and returns true, or returns false for a route
// it does not know.
export function productionRoute({ route, url, body, project, reply, refuse, res }) {
  const state = stateOf(project);
  const now = new Date().toISOString();
  const query = (name) => url.searchParams.get(name);
  // The shot named, or undefined once the refusal has been answered.
  const namedShot = (shotId) => {
    const shot = state.shots.get(shotId);
    if (!shot) refuse(res, 404, 'not_found', 'No shot with that id exists in this project.', { shot_id: shotId });
    return shot;
  };

  if (route === 'GET /v1/storyboard/shots') {
    let shots = [...state.shots.values()];
    if (query('shot_id')) {
      const shot = namedShot(query('shot_id'));
      if (!shot) return true;
      shots = [shot];
    } else if (query('file_path')) {
      shots = shots.filter((shot) => shot.file_path === query('file_path'));
    }
    const withGenerations = query('include_generations') === 'true';
    reply(res, 200, { shots: shots.map((shot) => shotView(state, shot, withGenerations)) });
    return true;
  }
  if (route === 'POST /v1/storyboard/shots') {
    let shot;
    if (body.shot_id && !(shot = namedShot(body.shot_id))) return true;
    if (!shot) {
      if (!body.file_path || !body.start_paragraph_id || !body.end_paragraph_id) {
        refuse(res, 400, 'invalid_input', 'Creating a shot needs a file_path and both paragraph ids.');
        return true;
      }
      shot = {
        shot_id: randomUUID(), file_path: body.file_path, anchor_position: 'start', title: '',
        status: 'anchored', sort_order: state.shots.size, created_at: now, items: [], generations: [],
      };
      state.shots.set(shot.shot_id, shot);
    }
    const { project_id: _p, shot_id: _s, clear, items, ...fields } = body;
    Object.assign(shot, fields, { updated_at: now });
    if (clear?.subject) delete shot.subject_asset_version_id;
    if (items) shot.items = items.map((item, i) => ({ item_id: `i${i}`, role: 'item', sort_order: i, ...item }));
    reply(res, 200, { shots: [shotView(state, shot, false)] });
    return true;
  }
  if (route === 'DELETE /v1/storyboard/shots') {
    const shot = namedShot(body.shot_id);
    if (!shot) return true;
    if (body.generation_id !== undefined) {
      const before = shot.generations.length;
      shot.generations = shot.generations.filter((g) => g.id !== body.generation_id);
      if (shot.generations.length === before) {
        refuse(res, 404, 'not_found', 'That shot has no generation with that id.', { generation_id: body.generation_id });
        return true;
      }
    } else {
      state.shots.delete(body.shot_id);
    }
    reply(res, 200, { deleted: true });
    return true;
  }
  if (route === 'GET /v1/storyboard/assets') {
    let assets = [...state.assets.values()];
    if (query('asset_id')) assets = assets.filter((asset) => asset.asset_id === query('asset_id'));
    const withImages = query('include_reference_images') === 'true';
    const answer = {
      categories: [{ category_id: 'cat-character', label: 'Characters', base_kind: 'character', is_builtin: true, sort_order: 0, asset_count: state.assets.size }],
      assets: assets.map((asset) => assetView(state, asset, withImages)),
    };
    if (state.bible) answer.style_bible = state.bible;
    reply(res, 200, answer);
    return true;
  }
  if (route === 'POST /v1/storyboard/assets') {
    if (body.name !== undefined && !body.name.trim()) {
      refuse(res, 400, 'invalid_input', 'An asset needs a name. Pass a non-empty name and try again.');
      return true;
    }
    let asset = body.asset_id ? state.assets.get(body.asset_id) : undefined;
    if (!asset) {
      const version = {
        version_id: randomUUID(), version_number: 1, name: body.name.trim(), description: body.description ?? '',
        tags: body.tags ?? [], created_at: now, is_current: true, images: [],
      };
      asset = {
        asset_id: randomUUID(), asset_type: body.asset_type, category_id: 'cat-character', is_cover: false,
        current_version_id: version.version_id, created_at: now, updated_at: now, versions: [version],
      };
      state.assets.set(asset.asset_id, asset);
    } else if (body.name !== undefined) {
      asset.versions.find((v) => v.is_current).name = body.name.trim();
    }
    reply(res, 200, { assets: [assetView(state, asset, false)] });
    return true;
  }
  if (route === 'DELETE /v1/storyboard/assets') {
    if (!state.assets.delete(body.asset_id)) {
      refuse(res, 404, 'not_found',
        'No asset with that id exists in this Tolvane Studio project. Call list_assets to see the project\'s assets and their ids.',
        { asset_id: body.asset_id });
      return true;
    }
    reply(res, 200, { deleted: true });
    return true;
  }
  if (route === 'PATCH /v1/storyboard/style-bible') {
    if (!state.bible && !body.medium?.trim()) {
      refuse(res, 400, 'invalid_input', MEDIUM_FIRST);
      return true;
    }
    const bible = state.bible ?? { medium: '', palette: '', light_logic: '', aspect: 'screen' };
    if (body.medium !== undefined) bible.medium = body.medium.trim();
    for (const key of ['palette', 'light_logic']) if (body[key] !== undefined) bible[key] = body[key];
    if (body.line !== undefined) {
      if (body.line.trim()) bible.line = body.line;
      else delete bible.line;
    }
    if (body.aspect?.trim()) bible.aspect = body.aspect.trim();
    state.bible = bible;
    reply(res, 200, bible);
    return true;
  }
  if (route === 'POST /v1/imagegen/shot') {
    const shot = namedShot(body.shot_id);
    if (!shot) return true;
    const started = startRender(state, `shot:${shot.shot_id}`, shot.generations, body.prompt,
      body.from_style_bible === true, refuse, res, { shot_id: shot.shot_id });
    if (started) {
      Object.assign(shot.generations[0], { backend: 'comfyui', ...(body.seed !== undefined ? { seed: body.seed } : {}) });
      reply(res, 200, { generation_id: started.id, shot_id: shot.shot_id, status: 'generating', prompt: started.prompt });
    }
    return true;
  }
  if (route === 'POST /v1/imagegen/asset-reference') {
    const version = versionById(state, body.asset_version_id);
    if (!version) {
      refuse(res, 404, 'not_found', 'No asset version with that id exists in this project.', { asset_version_id: body.asset_version_id });
      return true;
    }
    const started = startRender(state, `version:${version.version_id}`, version.images,
      body.prompt_override ?? version.description, body.from_style_bible === true, refuse, res,
      { asset_version_id: version.version_id });
    if (started) {
      // The first sheet of a version is starred.
      version.images[0].starred = version.images.length === 1;
      reply(res, 200, { reference_image_id: started.id, asset_version_id: version.version_id, status: 'generating', prompt: started.prompt });
    }
    return true;
  }
  if (route === 'PATCH /v1/projects/settings') {
    if (body.enable_tts !== undefined) state.tts = body.enable_tts;
    reply(res, 200, { enable_tts: state.tts, enable_image_gen: false, enable_audio_enhancement: false });
    return true;
  }
  if (route === 'POST /v1/narration/speakers') {
    let speaker = state.speakers.find((s) => s.id === body.speaker_id);
    if (!speaker) {
      speaker = { id: randomUUID(), name: body.name };
      state.speakers.push(speaker);
    }
    Object.assign(speaker, { name: body.name }, body.voice ? { voice: body.voice } : {});
    const answer = { speaker_id: speaker.id, name: speaker.name };
    if (speaker.voice) answer.voice = speaker.voice;
    if (body.speed !== undefined) answer.speed = body.speed;
    reply(res, 200, answer);
    return true;
  }
  const filePath = body.file_path ?? query('file_path');
  if (route === 'POST /v1/narration/jobs') {
    if (!state.tts) {
      refuse(res, 409, 'tts_disabled',
        'TTS is not enabled for this project, so narration would be invisible in Tolvane Studio. Call set_project_settings with enable_tts: true, then narrate again.',
        { project_id: body.project_id });
      return true;
    }
    if (!state.speakers.some((s) => s.id === body.speaker_id)) {
      refuse(res, 404, 'speaker_not_found',
        'This project has no speakers yet, so there is no voice to narrate with. Call upsert_speaker with a name and a voice from list_voices, then narrate with the speaker_id it returns.',
        { speaker_id: body.speaker_id });
      return true;
    }
    const text = project.files.get(filePath) ?? '';
    const paragraphs = text.split(/\n\s*\n/).map((b) => b.trim()).filter((b) => b && !b.startsWith('#'));
    const entries = paragraphs.map((_, i) => ({
      paragraph_id: `p_${i + 1}`, status: 'rendered', text_hash: (0x0a1b2c00 + i).toString(16).padStart(8, '0'),
      audio_path: `/tmp/tolvane-e2e/audio/p_${i + 1}.wav`, duration_secs: 1.5, sort_order: i, speaker_id: body.speaker_id,
    }));
    state.narration.set(filePath, entries);
    reply(res, 200, { status: 'started', total: entries.length, queued: entries.length, skipped_rendered: 0 });
    return true;
  }
  if (route === 'GET /v1/narration') {
    reply(res, 200, {
      running: false, job_error: null, paragraphs: state.narration.get(filePath) ?? [],
      speakers: state.speakers, tts_enabled: state.tts,
    });
    return true;
  }
  if (route === 'DELETE /v1/narration') {
    const entries = state.narration.get(filePath) ?? [];
    state.narration.delete(filePath);
    reply(res, 200, { deleted: entries.length });
    return true;
  }
  return false;
}

// The speech routes, which name no project. The synthesis writes its WAV where
// the application does: sess_<session>.wav in the speech folder.
export function speechRoute({ route, body, reply, res, speechFolder }) {
  if (route === 'GET /v1/tts/voices') {
    reply(res, 200, { voices: VOICES });
    return true;
  }
  if (route === 'POST /v1/tts/synthesize') {
    const session = randomUUID();
    fs.mkdirSync(speechFolder, { recursive: true });
    const file = path.join(speechFolder, `sess_${session}.wav`);
    fs.writeFileSync(file, 'RIFF');
    reply(res, 200, { audio_path: file, duration_ms: 420, voice: body.voice, mcp_session_id: session });
    return true;
  }
  return false;
}
