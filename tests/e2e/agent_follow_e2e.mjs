// An agent writes the chapter the writer has open in the real window: with nothing
// unsaved the editor shows the agent's text at once and the writer's next keys are saved
// on top of it, the agent's paragraph and its id kept; with unsaved edits the writer's
// edits win, are written over the agent's text, and a toast says so. The agent is the MCP
// SDK's stdio client driving tolvane-mcp against the application's own socket.
//   node agent_follow_e2e.mjs <program> <tolvane-mcp> <scripted agent> <artefact folder>
import { readFileSync } from "node:fs";
import readline from "node:readline";
import assert from "node:assert/strict";

import { Harness, until } from "./webdriver_harness.mjs";
import { openBridgeSession } from "./window_session.mjs";

const [program, sidecar, scriptedAgent, artefacts] = process.argv.slice(2);
const harness = new Harness("tolvane-follow-");

const TREE = '.frame-left-panel:not([hidden]) [role="tree"]';
const EDITOR = ".editor-content";
const KEY_END = "\uE010";
const CHAPTER = "Chapter 1.md";

// The scripted agent as a child: each call writes one line and resolves with the answer line.
function startAgent(socketPath) {
  const agent = harness.start(process.execPath, [scriptedAgent, sidecar, "--bridge", socketPath], [], { stdin: "pipe" });
  const answers = readline.createInterface({ input: agent.stdout })[Symbol.asyncIterator]();
  return async (name, args) => {
    agent.stdin.write(`${JSON.stringify({ name, arguments: args })}\n`);
    const { value, done } = await answers.next();
    if (done) throw new Error(`the agent ended: ${agent.output()}`);
    const answer = JSON.parse(value);
    if (answer.error !== undefined) throw new Error(`${name} failed: ${answer.error}`);
    return answer.ok;
  };
}

async function main() {
  const { session, driver, xvfb, user, socketPath } = await openBridgeSession(harness, program, artefacts);
  const { run, invoke, toasts, click, shoot } = session;
  const agent = startAgent(socketPath);

  const { ok: project } = await invoke("create_project", { name: "The Long Road", userId: user.id });
  assert.ok((await invoke("create_tree_node", { projectId: project.id, parentPath: null, name: CHAPTER, nodeType: "file" })).ok);
  await invoke("update_file_content", { projectId: project.id, filePath: CHAPTER, content: "# Chapter One\n\nThe writer's first line.\n" });
  const disk = async () => {
    const { ok: absolute } = await invoke("get_project_file_path", { projectId: project.id, filePath: CHAPTER });
    const { ok: withJson } = await invoke("get_file_content_with_json", { projectId: project.id, filePath: CHAPTER });
    return { markdown: readFileSync(absolute, "utf8"), json: withJson?.json_content ? JSON.parse(withJson.json_content) : null };
  };
  const pageText = () => run(`arguments[1](document.querySelector(arguments[0])?.innerText ?? "")`, [EDITOR]);
  const typeAtEndOfParagraph = async (keys) => {
    await click(`${EDITOR} p`);
    await session.type(EDITOR, KEY_END + keys);
  };

  await run(`history.pushState(null, "", arguments[0]); dispatchEvent(new PopStateEvent("popstate")); arguments[1]();`, [`/project/${project.id}`]);
  await until("the chapter's row", () => run(`arguments[1](!!document.querySelector(arguments[0]))`, [`${TREE} [role="treeitem"][data-path="${CHAPTER}"] button`]));
  await click(`${TREE} [role="treeitem"][data-path="${CHAPTER}"] button`);
  await until("the chapter in the editor", async () => (await pageText()).includes("The writer's first line."));

  // Nothing unsaved: the agent's text replaces the editor's, and typing saves on top of it.
  const written = await agent("write_file", { project_id: project.id, file_path: CHAPTER, content: "# Chapter One\n\nThe agent's new paragraph.\n" });
  const agentParagraph = written.paragraphs.find((paragraph) => paragraph.text === "The agent's new paragraph.");
  assert.ok(agentParagraph, JSON.stringify(written));
  await until("the agent's text in the editor", async () => {
    const text = await pageText();
    return text.includes("The agent's new paragraph.") && !text.includes("The writer's first line.");
  });
  await typeAtEndOfParagraph(" Then the writer.");
  await until("the writer's keys saved", async () => (await disk()).markdown.includes("Then the writer."), { timeoutMs: 10000 });
  const saved = await disk();
  assert.equal(saved.markdown, "# Chapter One\n\nThe agent's new paragraph. Then the writer.\n");
  const paragraphs = saved.json.content.filter((node) => node.type === "paragraph");
  assert.deepEqual(paragraphs.map((node) => [node.attrs.id, node.content.map((part) => part.text).join("")]), [[agentParagraph.id, "The agent's new paragraph. Then the writer."]]);
  assert.deepEqual(await toasts(), []);
  await shoot("agent-follow-reloaded.png");

  // Unsaved edits: the writer's edits win on disk and on screen, and the writer is told.
  await typeAtEndOfParagraph(" Unsaved words.");
  await agent("write_file", { project_id: project.id, file_path: CHAPTER, content: "# Chapter One\n\nThe agent tries again.\n" });
  const toast = "An agent changed Chapter 1.md while you had unsaved edits. Your edits were kept and replaced the agent's change.";
  await until("the toast", async () => (await toasts()).some((text) => text.includes(toast)));
  await until("the writer's edits on disk", async () => (await disk()).markdown === "# Chapter One\n\nThe agent's new paragraph. Then the writer. Unsaved words.\n");
  const shown = await pageText();
  assert.ok(shown.includes("Then the writer. Unsaved words.") && !shown.includes("The agent tries again."), shown);
  await shoot("agent-follow-kept.png");

  await session.close();
  driver.kill();
  xvfb.kill();
}

harness.run(async () => {
  await main();
  console.log("e2e agent follow: all checks passed");
}, { name: "agent follow journey", timeoutMs: 150000 });
