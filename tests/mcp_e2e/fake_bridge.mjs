// A small in-memory stand-in for the application's tool bridge on a Unix
// socket: enough of the health, project, file and production routes for one
// agent session.
import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { productionRoute, speechRoute } from './fake_production.mjs';

function paragraphsOf(content) {
  // Top-level prose blocks only; headings and quotes carry no id.
  return content
    .split(/\n\s*\n/)
    .map((block) => block.trim())
    .filter((block) => block && !block.startsWith('#') && !block.startsWith('>'));
}

// speechFolder: where the synthesis route writes its audio.
export function startFakeBridge(socketPath, speechFolder) {
  const projects = new Map();
  const requests = [];
  const ids = new Map(); // paragraph text -> id, so unchanged text keeps its id
  const idFor = (text) => {
    if (!ids.has(text)) ids.set(text, `p_${ids.size + 1}`);
    return ids.get(text);
  };
  const reply = (res, status, body) => {
    const text = body === undefined ? '' : JSON.stringify(body);
    res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  };
  const refuse = (res, status, code, message, data) =>
    reply(res, status, { error: code, error_code: code, message, ...(data ? { data } : {}) });

  const server = http.createServer((req, res) => {
    let raw = '';
    req.on('data', (chunk) => (raw += chunk));
    req.on('end', () => {
      const url = new URL(req.url, 'http://localhost');
      requests.push({ method: req.method, target: req.url, headers: req.headers, body: raw });
      const body = raw ? JSON.parse(raw) : {};
      const route = `${req.method} ${url.pathname}`;
      const now = new Date().toISOString();
      if (route === 'GET /healthz') {
        return reply(res, 200, {
          status: 'ok', user_id: 'e2e-user', mcp_session_id: randomUUID(),
          engine_ready: true, capabilities: ['tts', 'projects', 'files'],
        });
      }
      if (route === 'POST /v1/projects') {
        const project = { id: randomUUID(), name: body.name, created_at: now, updated_at: now, files: new Map() };
        projects.set(project.id, project);
        const { files, ...summary } = project;
        return reply(res, 200, summary);
      }
      if (speechRoute({ route, body, reply, res, speechFolder })) return undefined;
      const summaryOf = ({ files, production, ...summary }) => summary;
      if (route === 'GET /v1/projects' && !url.searchParams.get('project_id')) {
        return reply(res, 200, { projects: [...projects.values()].map(summaryOf) });
      }
      const projectId = body.project_id ?? url.searchParams.get('project_id');
      const project = projects.get(projectId);
      if (!project) {
        return refuse(res, 404, 'project_not_found', 'No project with that id exists in Tolvane Studio.', { project_id: projectId });
      }
      if (route === 'DELETE /v1/projects') {
        if (body.confirm !== true) return refuse(res, 409, 'confirm_required', 'Repeat the call with confirm: true.');
        projects.delete(projectId);
        return reply(res, 200, { deleted: true });
      }
      if (route === 'PATCH /v1/projects') {
        Object.assign(project, { name: body.name, updated_at: now });
        return reply(res, 200, summaryOf(project));
      }
      if (route === 'DELETE /v1/files') {
        if (!project.files.delete(body.path)) {
          return refuse(res, 404, 'file_not_found', "That file doesn't exist in this Tolvane Studio project.", { file_path: body.path });
        }
        return reply(res, 200, { deleted: true });
      }
      if (route === 'PUT /v1/files') {
        project.files.set(body.file_path, body.content);
        const paragraphs = paragraphsOf(body.content).map((text) => ({ id: idFor(text), text }));
        return reply(res, 200, { file_path: body.file_path, paragraphs });
      }
      if (route === 'GET /v1/files') {
        const path = url.searchParams.get('file_path');
        if (!project.files.has(path)) {
          return refuse(res, 404, 'file_not_found', "That file doesn't exist in this Tolvane Studio project.", { file_path: path });
        }
        const content = project.files.get(path);
        const answer = { content };
        if (url.searchParams.get('include_paragraphs') === 'true') {
          answer.paragraphs = paragraphsOf(content).map((text) => ({ id: idFor(text), text }));
        }
        return reply(res, 200, answer);
      }
      if (productionRoute({ route, url, body, project, reply, refuse, res })) return undefined;
      res.writeHead(404, { 'Content-Length': 0 });
      res.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(socketPath, () => resolve({ requests, close: () => new Promise((done) => server.close(done)) }));
  });
}
