// @vitest-environment happy-dom
// The open document views while an agent writes their file through the tool bridge, or
// another program writes it straight to disk, and a view opened on edits its closed view
// could not write yet.
import { act, createElement, type ReactElement } from "react";
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keptEditsMessage } from "../../../src/features/document_views/agent_edit_follower";
import { outsideChangeMessage } from "../../../src/features/editor/save_controller";
import { FileEditor } from "../../../src/features/document_views/file_editor";
import { flushPendingSaves } from "../../../src/features/shell/pending_saves";
import { ScriptEditor } from "../../../src/features/screenplay/script_editor";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { recordToasts } from "../../support/toasts";
import { enterValue } from "../../support/user_actions";
import { inEditorFrame, storyEditor } from "./editor_frame";

let fake: FakeIpc;
let toasts: string[];
let disk: { content: string; json_content: string | null };
let diskFull: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  diskFull = false;
  fake = installFakeIpc()
    .answer("get_file_content_with_json", () => ({ node_id: "n", version: 1, ...disk, has_json: disk.json_content !== null }))
    .answer("get_file_content", () => ({ node_id: "n", version: 1, content: disk.content }))
    .answer("save_file_with_dual_format", (args) => {
      if (diskFull) throw rejectionWithKind("Failed to write Markdown: No space left on device (os error 28)", "io", { cause: "disk_full" });
      disk = { content: args.markdownContent as string, json_content: args.jsonContent as string };
      return { node_id: "n", content: disk.content, version: 1 };
    })
    .answer("update_file_content", (args) => {
      disk = { content: args.content as string, json_content: null };
      return { node_id: "n", content: disk.content, version: 1 };
    });
});

afterEach(() => {
  vi.useRealTimers();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

const paragraph = (id: string, text: string) => ({ type: "paragraph", attrs: { id }, content: [{ type: "text", text }] });
const docJson = (...paragraphs: object[]) => JSON.stringify({ type: "doc", content: paragraphs });

/** A few frames of fake time: the reads under way finish and the editors set their content, long before a save falls due. */
async function frames(): Promise<void> {
  await act(() => vi.advanceTimersByTimeAsync(50));
}

async function open(element: ReactElement): Promise<void> {
  await view.render(inEditorFrame(element, "/project/p1/file/x"));
  // The editors set their content on the next frame.
  await frames();
}

/** The agent writes the file, and the bridge announces the change. */
async function agentWrites(content: string, json: string | null, projectId = "p1", domain = "files"): Promise<void> {
  disk = { content, json_content: json };
  await act(async () => {
    fake.send("mcp-data-changed", { projectId, domain });
  });
  await frames();
}

/** Closing a view writes what it has not saved yet. */
async function closeView(): Promise<void> {
  view.unmount();
  await settle();
}

const editorOf = (): Editor => (view.host.querySelector(".ProseMirror") as HTMLElement & { editor: Editor }).editor;
const typeAtEnd = (text: string) => act(() => void editorOf().chain().focus("end").insertContent(text).run());
/** Typed where the selection is, with no click or focus first. */
const typeAtCaret = (text: string) => act(() => void editorOf().view.dispatch(editorOf().state.tr.insertText(text)));
const lastSave = () => fake.calls.filter((call) => call.name === "save_file_with_dual_format").at(-1)?.args;
const pageText = () => view.host.querySelector(".ProseMirror")?.textContent ?? "";

describe("the markdown editor while an agent writes its file", () => {
  const OLD = { content: "The old line.\n", json_content: docJson(paragraph("p_oldoldol", "The old line.")) };
  const AGENT = { content: "The agent's line.\n", json: docJson(paragraph("p_agentagt", "The agent's line.")) };

  it("shows the agent's text, and the next save keeps the agent's paragraph and its id", async () => {
    disk = OLD;
    await open(storyEditor());
    await agentWrites(AGENT.content, AGENT.json);
    expect(pageText()).toBe("The agent's line.");
    expect(toasts).toEqual([]);

    await typeAtEnd(" And mine.");
    await closeView();
    expect(lastSave()?.markdownContent).toBe("The agent's line. And mine.\n");
    expect(JSON.parse(lastSave()?.jsonContent as string).content[0].attrs.id).toBe("p_agentagt");
  });

  it("keeps the writer's unsaved edits, writes them over the agent's text at once and says so", async () => {
    disk = OLD;
    await open(storyEditor());
    await typeAtEnd(" Typed.");
    await agentWrites(AGENT.content, AGENT.json);
    expect(pageText()).toBe("The old line. Typed.");
    expect(lastSave()?.markdownContent).toBe("The old line. Typed.\n");
    expect(toasts).toEqual([keptEditsMessage("story.md")]);
  });

  it.each([
    ["another project's files", "p2", "files"],
    ["another slice of this project", "p1", "shots"],
  ])("reads nothing again for %s", async (_, projectId, domain) => {
    disk = OLD;
    await open(storyEditor());
    const reads = fake.callsOf("get_file_content_with_json");
    await agentWrites(AGENT.content, AGENT.json, projectId, domain);
    expect(pageText()).toBe("The old line.");
    // The change of this file that follows is read, and it is the only one that was.
    await agentWrites(AGENT.content, AGENT.json);
    expect(pageText()).toBe("The agent's line.");
    expect(fake.callsOf("get_file_content_with_json")).toBe(reads + 1);
  });

  it("takes its own last save for the file as it stands, not for an agent's change", async () => {
    disk = OLD;
    await open(storyEditor());
    await typeAtEnd(" Saved.");
    await act(async () => void (await flushPendingSaves()));
    expect(disk.content).toBe("The old line. Saved.\n");
    await typeAtEnd(" Again.");
    const reads = fake.callsOf("get_file_content_with_json");
    // An agent changed another file; this one holds what the view wrote.
    await act(async () => {
      fake.send("mcp-data-changed", { projectId: "p1", domain: "files" });
    });
    await frames();
    expect(fake.callsOf("get_file_content_with_json")).toBe(reads + 1);
    expect(pageText()).toBe("The old line. Saved. Again.");
    expect(toasts).toEqual([]);
  });
});

describe("the plain-text view while an agent writes its file", () => {
  const openNotes = () => open(createElement(FileEditor, { projectId: "p1", filePath: "notes.txt", fileName: "notes.txt", pageWidth: "none" }));
  const box = () => view.host.querySelector("textarea")!;

  it("shows the agent's text and saves the writer's next change on top of it", async () => {
    disk = { content: "old notes", json_content: null };
    await openNotes();
    await agentWrites("agent notes", null);
    expect(box().value).toBe("agent notes");
    act(() => enterValue(box(), "agent notes, and mine"));
    await closeView();
    expect(fake.calls.filter((call) => call.name === "update_file_content").map((call) => call.args.content)).toEqual(["agent notes, and mine"]);
  });

  it("keeps the writer's unsaved text and writes it at once", async () => {
    disk = { content: "old notes", json_content: null };
    await openNotes();
    act(() => enterValue(box(), "old notes, typed"));
    await agentWrites("agent notes", null);
    expect(box().value).toBe("old notes, typed");
    expect(disk.content).toBe("old notes, typed");
    expect(toasts).toEqual([keptEditsMessage("notes.txt")]);
  });
});

describe("the screenplay view while an agent writes its script", () => {
  it("shows the agent's script and saves the writer's next change on top of it", async () => {
    disk = { content: "INT. KITCHEN - DAY\n\nMara waits.\n", json_content: null };
    await open(createElement(ScriptEditor, { projectId: "p1", filePath: "act.fountain", fileName: "act.fountain", pageWidth: "none" }));
    await agentWrites("EXT. BRIDGE - NIGHT\n\nThe river runs.\n", null);
    expect(pageText()).toContain("EXT. BRIDGE - NIGHT");
    expect(pageText()).not.toContain("KITCHEN");
    await typeAtEnd(" Fast.");
    await closeView();
    expect(lastSave()?.markdownContent).toContain("EXT. BRIDGE - NIGHT");
    expect(lastSave()?.markdownContent).toContain("The river runs. Fast.");
  });
});

// The two editors that save a document with its JSON, each on a file holding one line.
interface DocumentView {
  view: string;
  fileName: string;
  open: () => Promise<void>;
  /** The file holding the line, as its view loaded it. */
  holding: (line: string) => typeof disk;
  /** The text the view writes for its lines. */
  written: (...lines: string[]) => string;
}

const DOCUMENT_VIEWS: DocumentView[] = [
  {
    view: "the markdown editor",
    fileName: "story.md",
    open: () => open(storyEditor()),
    holding: (line) => ({ content: `${line}\n`, json_content: docJson(paragraph("p_oldoldol", line)) }),
    written: (...lines) => `${lines.join("\n")}\n`,
  },
  {
    view: "the screenplay editor",
    fileName: "act.fountain",
    open: () => open(createElement(ScriptEditor, { projectId: "p1", filePath: "act.fountain", fileName: "act.fountain", pageWidth: "none" })),
    holding: (line) => ({ content: `${line}\n`, json_content: null }),
    written: (...lines) => `${lines.join("\n\n")}\n`,
  },
];

/** Another program writes the file (its sidecar then no longer describes it). */
function otherProgramWrites(content: string): void {
  disk = { content, json_content: null };
}

/** The native watch tells the view its file changed. */
async function fileChanged(filePath: string, projectId = "p1"): Promise<void> {
  await act(async () => {
    fake.send("document-file-changed", { projectId, filePath });
  });
  await frames();
}

const blockTexts = () => [...(view.host.querySelector(".ProseMirror")?.children ?? [])].map((block) => block.textContent);
const savedTexts = () => fake.calls.filter((call) => call.name === "save_file_with_dual_format").map((call) => call.args.markdownContent);

describe.each(DOCUMENT_VIEWS)("$view while another program writes its file", ({ fileName, open: openView, holding, written }) => {
  beforeEach(() => {
    fake.answer("watch_document_file", () => null).answer("unwatch_document_file", () => null);
  });

  it("tells the writer when the next save writes their edits over the other program's change", async () => {
    disk = holding("The old line.");
    await openView();
    otherProgramWrites("The old line.\n\nExternal line.\n");
    await typeAtEnd(" Typed.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(disk.content).toBe(written("The old line. Typed."));
    expect(toasts).toEqual([outsideChangeMessage(fileName)]);
  });

  it("says nothing while the file holds what the view loaded or last wrote", async () => {
    disk = holding("The old line.");
    await openView();
    await typeAtEnd(" One.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await typeAtEnd(" Two.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(savedTexts()).toEqual([written("The old line. One."), written("The old line. One. Two.")]);
    expect(toasts).toEqual([]);
  });

  it("opened again on edits its closed view could not write, shows them at once and saves them once the disk takes them", async () => {
    disk = holding("The old line.");
    diskFull = true;
    await openView();
    await typeAtEnd(" Typed on a full disk.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(toasts).toEqual([`Could not save ${fileName}: The disk is full. Free up some space on it, then try again. Retrying…`]);

    diskFull = false;
    const failedSaves = savedTexts().length;
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await openView();
    expect(blockTexts()).toEqual(["The old line. Typed on a full disk."]);
    expect(view.host.textContent).not.toContain("Save failed");

    await act(() => vi.advanceTimersByTimeAsync(60000));
    expect(disk.content).toBe(written("The old line. Typed on a full disk."));
    expect(blockTexts()).toEqual(["The old line. Typed on a full disk."]);
    await typeAtEnd(" And more.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(disk.content).toBe(written("The old line. Typed on a full disk. And more."));
    // The closed view stopped trying: one save of the edits, then one of what came after.
    expect(savedTexts().slice(failedSaves)).toEqual([written("The old line. Typed on a full disk."), written("The old line. Typed on a full disk. And more.")]);
    expect(toasts.slice(1)).toEqual([]);
  });

  it("tells a failed save once, in one sentence", async () => {
    disk = holding("The old line.");
    diskFull = true;
    await openView();
    await typeAtEnd(" Typed on a full disk.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    const told = [...view.host.querySelectorAll('[role="alert"]')].map((alert) => alert.textContent);
    expect(told).toEqual(["Save failed: The disk is full. Free up some space on it, then try again. Your edits are kept and will be saved again."]);
  });

  it("watches its file while it is open", async () => {
    disk = holding("The old line.");
    await openView();
    expect(fake.calls.filter((call) => call.name.endsWith("watch_document_file")).map((call) => [call.name, call.args])).toEqual([["watch_document_file", { projectId: "p1", filePath: fileName }]]);
    await closeView();
    expect(fake.calls.filter((call) => call.name === "unwatch_document_file").map((call) => call.args)).toEqual([{ projectId: "p1", filePath: fileName }]);
  });

  it("writes why to the program's log when its file cannot be watched", async () => {
    fake.answer("watch_document_file", () => {
      throw "Failed to watch the file: No space left on device (os error 28)";
    });
    disk = holding("The old line.");
    await openView();
    expect(fake.logged.map((line) => line.text)).toContainEqual(expect.stringContaining(`[FileChanges] Watching the file failed: path=${fileName}`));
    expect(fake.logged.map((line) => line.text)).toContainEqual(expect.stringContaining("No space left on device (os error 28)"));
  });

  it("without unsaved edits takes the other program's text when the file changes, and the next save keeps it", async () => {
    disk = holding("The old line.");
    await openView();
    otherProgramWrites("The old line.\n\nExternal line.\n");
    await fileChanged(fileName);
    expect(blockTexts()).toEqual(["The old line.", "External line."]);
    await typeAtEnd(" More.");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(disk.content).toBe(written("The old line.", "External line. More."));
    expect(toasts).toEqual([]);
  });

  // Positions in the document: the first block's text starts at 1. The caret stays between the
  // same characters; inside the changed part it goes to that part's end.
  it.each([
    { change: "appended after the caret", caret: 5, outside: "The old line.\n\nExternal line.\n", kept: 5, typed: "new ", blocks: ["The new old line.", "External line."] },
    { change: "changed after the caret", caret: 5, outside: "The old song.\n", kept: 5, typed: "new ", blocks: ["The new old song."] },
    { change: "cut short before the caret", caret: 14, outside: "The end.\n", kept: 9, typed: " Typed.", blocks: ["The end. Typed."] },
    { change: "lengthened before the caret", caret: 9, outside: "The very old line.\n", kept: 14, typed: "first ", blocks: ["The very old first line."] },
    { change: "shortened before the caret", caret: 9, outside: "The line.\n", kept: 5, typed: "first ", blocks: ["The first line."] },
    { change: "given a paragraph above the caret", caret: 9, outside: "Above it.\n\nThe old line.\n", kept: 20, typed: "first ", blocks: ["Above it.", "The old first line."] },
    { change: "rewritten around the caret", caret: 6, outside: "The new line.\n", kept: 8, typed: "est", blocks: ["The newest line."] },
  ])("without unsaved edits keeps the writer's focus and caret when the file is $change, so typing goes on in the document", async ({ caret, outside, kept, typed, blocks }) => {
    disk = holding("The old line.");
    await openView();
    act(() => void editorOf().chain().focus().setTextSelection(caret).run());
    const page = view.host.querySelector(".ProseMirror");
    otherProgramWrites(outside);
    await fileChanged(fileName);
    expect(document.activeElement).toBe(page);
    expect(editorOf().state.selection.from).toBe(kept);
    typeAtCaret(typed);
    expect(blockTexts()).toEqual(blocks);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(disk.content).toBe(written(...blocks));
    expect(toasts).toEqual([]);
  });

  it("keeps what the writer types between the read of the changed file and its showing, and says so when it is written over the change", async () => {
    disk = holding("The old line.");
    await openView();
    act(() => void editorOf().chain().focus().setTextSelection(14).run());
    otherProgramWrites("The old line.\n\nExternal line.\n");
    await act(async () => {
      fake.send("document-file-changed", { projectId: "p1", filePath: fileName });
      await settle();
    });
    typeAtCaret(" Typed.");
    await frames();
    expect(blockTexts()).toEqual(["The old line. Typed."]);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(disk.content).toBe(written("The old line. Typed."));
    expect(toasts).toEqual([outsideChangeMessage(fileName)]);
  });

  it("with unsaved edits keeps them when the file changes, writes them at once and says so", async () => {
    disk = holding("The old line.");
    await openView();
    await typeAtEnd(" Typed.");
    otherProgramWrites("The old line.\n\nExternal line.\n");
    await fileChanged(fileName);
    expect(blockTexts()).toEqual(["The old line. Typed."]);
    expect(disk.content).toBe(written("The old line. Typed."));
    expect(toasts).toEqual([outsideChangeMessage(fileName)]);
    await act(() => vi.advanceTimersByTimeAsync(60000));
    expect(toasts).toHaveLength(1);
  });

  it.each([
    ["another file", "p1", "other.md"],
    ["the same path in another project", "p2", undefined],
  ])("reads nothing again when %s changes", async (_, projectId, filePath) => {
    disk = holding("The old line.");
    await openView();
    const reads = fake.callsOf("get_file_content_with_json");
    otherProgramWrites("External line.\n");
    await fileChanged(filePath ?? fileName, projectId);
    expect(blockTexts()).toEqual(["The old line."]);
    expect(fake.callsOf("get_file_content_with_json")).toBe(reads);
  });
});
