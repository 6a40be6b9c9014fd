// The chat in the real window against a model server of the user's own: llama-server
// serving a chain model generated for the run, registered in Settings > Models as an
// OpenAI-compatible endpoint (tested, then saved), chosen in the chat panel's model menu,
// and a message sent with the project's sources on. The reply streams in token by token
// and the indexed document it drew on shows under it.
//   node chat_e2e.mjs <program> <artefact folder> <python> <gguf-py folder> <model generator> <llama-server>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";

import { freePort, Harness, until } from "./webdriver_harness.mjs";
import { inOneWindow, press } from "./window_session.mjs";

const [program, artefacts, python, ggufPy, generator, llamaServer] = process.argv.slice(2);
const harness = new Harness("tolvane-chat-");

// The chain model answers every prompt ending in a line break with " z" for ever; the
// server's prediction limit makes that exactly this many tokens.
const REPLY_TOKENS = 12;
const REPLY = Array(REPLY_TOKENS).fill("z").join(" ");
const SERVED_MODEL = "chain";
const ENDPOINT_NAME = "Harbour llama";
const QUESTION = "Who keeps the lighthouse log?";
const DOCUMENT = {
  name: "Notes.md",
  content: "# The Lighthouse\n\nMara keeps the lighthouse log in a tin box under the stairs. The boats came in at dawn. Nobody else climbs the tower.\n",
};

const generate = (output, options) =>
  execFileSync(python, [generator, output, ...options], { env: { ...process.env, PYTHONPATH: ggufPy }, timeout: 120000 });

// An embedding model of the knowledge base's width under both file names, so whichever
// this machine's memory prefers is there.
function installEmbeddingModel() {
  const folder = join(harness.env.XDG_DATA_HOME, "com.tolvane.studio", "ckpt", "probe");
  mkdirSync(folder, { recursive: true });
  const model = join(folder, "probe-4b-q4.gguf");
  generate(model, ["--embedding", "2560", "--layers", "1", "--head-width", "8"]);
  copyFileSync(model, join(folder, "probe-4b-q8.gguf"));
}

// llama-server on a free loopback port with the chain model; answers the address a user enters.
async function startModelServer() {
  const model = join(harness.sandbox, "chain.gguf");
  generate(model, ["--chain"]);
  const port = await freePort();
  // The prompt with its reference passages is longer than the model's trained context,
  // which the server would cap the window at; its attention is zero, so a wider window
  // changes nothing but the room.
  harness.start(llamaServer, ["-m", model, "--host", "127.0.0.1", "--port", String(port), "--alias", SERVED_MODEL,
    "-c", "8192", "--override-kv", "llama.context_length=int:8192", "-n", String(REPLY_TOKENS), "-np", "1", "-t", "2", "--no-webui"]);
  const address = `http://127.0.0.1:${port}`;
  await until("the model server's health", async () => (await fetch(`${address}/health`)).ok, { timeoutMs: 60000 });
  return `${address}/v1`;
}

const visible = (session, css) =>
  session.run(`const el = document.querySelector(arguments[0]); arguments[1](!!el && el.offsetParent !== null)`, [css]);

async function setUpProject(session) {
  const { invoke, text } = session;
  await until("the sign-in screen", async () => /Welcome Back/.test(await text()));
  const { ok: user } = await invoke("auth_register", { email: "ada@example.com", password: "Secret-pass1", name: "Ada", agreementsAccepted: true });
  assert.ok(user?.id, "registered");
  await until("the signed-in home", async () => !/Welcome Back/.test(await text()));
  const { ok: project } = await invoke("create_project", { name: "The Lighthouse", userId: user.id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: DOCUMENT.name, nodeType: "file" })).ok);
  assert.equal((await invoke("update_file_content", { projectId: project.id, filePath: DOCUMENT.name, content: DOCUMENT.content })).err, undefined);
  await until("the embedding model found on disk", async () => (await invoke("probe_status", {})).ok?.status === "downloaded");
  const indexed = await invoke("index_project", { projectId: project.id });
  assert.equal(indexed.ok, 1, JSON.stringify(indexed));
  return project;
}

async function registerEndpoint(session, address) {
  const { invoke, click, type, text, shoot, run } = session;
  await click('a[href="/settings"]');
  await until("the settings", async () => /User Profile/.test(await text()));
  await press(session, "Models");
  await press(session, "Remote");
  await until("the endpoints card", async () => /Custom model endpoints/.test(await text()));
  await press(session, "Add an endpoint");
  await until("the endpoint form", () => visible(session, ".endpoint-form"));
  await click('.endpoint-form option[value="openai_compatible"]');
  assert.equal(await run(`arguments[0](document.querySelector(".endpoint-form select").value)`), "openai_compatible");
  await type('input[placeholder="My vLLM server"]', ENDPOINT_NAME);
  await type('input[placeholder="http://localhost:8000/v1"]', address);
  await type('input[placeholder="model name served by your endpoint"]', SERVED_MODEL);

  await press(session, "Test connection", ".endpoint-form button");
  const connected = await until("the model list", async () => /Connected — [^\n]*/.exec(await text())?.[0], { timeoutMs: 30000 });
  assert.equal(connected, `Connected — 1 model available: ${SERVED_MODEL}`);
  await run(`document.querySelector(".endpoint-form").scrollIntoView({ block: "center" }); arguments[0]();`);
  await shoot("chat-endpoint-tested.png");

  await press(session, "Add", ".endpoint-form button");
  await until("the saved row", async () => (await run(`arguments[0](document.querySelector(".endpoint-row")?.textContent ?? "")`)).includes(ENDPOINT_NAME));
  const { ok: providers } = await invoke("list_model_providers", {});
  assert.equal(providers.length, 1, JSON.stringify(providers));
  const [provider] = providers;
  assert.deepEqual(
    { kind: provider.kind, label: provider.label, baseUrl: provider.baseUrl, model: provider.model, enabled: provider.enabled, hasApiKey: provider.hasApiKey },
    { kind: "openai_compatible", label: ENDPOINT_NAME, baseUrl: address, model: SERVED_MODEL, enabled: true, hasApiKey: false },
  );
}

async function chat(session, project) {
  const { invoke, click, type, text, shoot, run } = session;
  await click('a[href="/"]');
  await until("the project's card", () => visible(session, `a[href^="/project/${project.id}"]`));
  await click(`a[href^="/project/${project.id}"]`);
  await until("the chat rail button", () => visible(session, '.frame-rail__button[title="Chat"]'));
  await click('.frame-rail__button[title="Chat"]');
  await press(session, "Start New Conversation", 'section[aria-label="Chat"] button');
  await until("the message box", () => visible(session, ".chat-input__box"));

  await click(".chat-model-button");
  await press(session, ENDPOINT_NAME, '[role="menuitem"]');
  await until("the endpoint chosen", async () => (await run(`arguments[0](document.querySelector(".chat-model-button").textContent)`)) === ENDPOINT_NAME);

  // Sources start on; off and on again as a writer would find them, which re-indexes.
  const SWITCH = '.chat-sources-switch [role="switch"]';
  const sourcesOn = () => run(`arguments[1](document.querySelector(arguments[0]).getAttribute("aria-checked"))`, [SWITCH]);
  assert.equal(await sourcesOn(), "true");
  await click(SWITCH);
  await until("sources off", async () => (await sourcesOn()) === "false" && /Sources off/.test(await text()));
  await click(SWITCH);
  await until("sources on", async () => (await sourcesOn()) === "true");

  // The events as the page receives them, to see the reply arrive in pieces.
  await run(
    `window.__chatEvents = [];
     const keep = (name) => window.__TOLVANE_IPC__.listen(name, (event) => window.__chatEvents.push({ name, payload: event.payload }));
     Promise.all(["chat:thinking", "chat:token", "rag:sources"].map(keep)).then(() => arguments[0]());`,
  );
  await type(".chat-input__box", QUESTION);
  await type(".chat-input__box", "\uE007");

  const STORED = ".chat-bubble--assistant:not(.chat-bubble--pending)";
  await until("the stored reply", async () => (await run(`arguments[1](document.querySelector(arguments[0] + " .chat-markdown")?.textContent.trim() ?? "")`, [STORED])) === REPLY, { timeoutMs: 60000 });
  const shownSources = await run(`arguments[1]([...document.querySelectorAll(arguments[0] + " .chat-source__name")].map((el) => el.textContent))`, [STORED]);
  assert.ok(shownSources.length > 0 && shownSources.every((label) => label.includes(DOCUMENT.name)), JSON.stringify(shownSources));
  assert.ok(shownSources.some((label) => label.includes("The Lighthouse")), `a source names its heading: ${JSON.stringify(shownSources)}`);
  const question = await run(`arguments[0](document.querySelector(".chat-bubble--user .chat-plain")?.textContent)`);
  assert.equal(question, QUESTION);
  // The box is emptied once the send has its answer, a moment after the reply is drawn.
  await until("the message box emptied", async () => (await run(`arguments[0](document.querySelector(".chat-input__box").value)`)) === "", { timeoutMs: 5000 });

  const events = await run(`arguments[0](window.__chatEvents)`);
  const tokens = events.filter((event) => event.name === "chat:token");
  assert.equal(tokens.length, REPLY_TOKENS, JSON.stringify(events));
  assert.equal(tokens.map((event) => event.payload.token).join("").trim(), REPLY);
  const conversationId = tokens[0].payload.conversationId;
  assert.ok(tokens.every((event) => event.payload.projectId === project.id && event.payload.conversationId === conversationId));
  const sourcesAt = events.findIndex((event) => event.name === "rag:sources");
  assert.ok(sourcesAt >= 0 && sourcesAt < events.indexOf(tokens[0]), "the sources arrive before the reply");

  const { ok: messages } = await invoke("get_messages", { projectId: project.id, conversationId, limit: 10, offset: 0 });
  assert.deepEqual(messages.map((message) => [message.role, message.content.trim()]), [["user", QUESTION], ["assistant", REPLY]]);
  assert.equal(messages[1].rag_sources.length, shownSources.length);
  await shoot("chat-streamed-reply.png");
}

async function journey(session, address) {
  const project = await setUpProject(session);
  await registerEndpoint(session, address);
  await chat(session, project);
}

harness.run(async () => {
  const started = Date.now();
  installEmbeddingModel();
  const address = await startModelServer();
  await inOneWindow(harness, program, artefacts, "chat", (session) => journey(session, address));
  console.log(`e2e chat: all checks passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}, { name: "chat window run", timeoutMs: 170000 });
