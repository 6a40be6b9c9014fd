import { beforeEach, describe, expect, it, vi } from "vitest";
import type { StyleBible } from "../../../../src/bindings/types";
import { StyleBibleEditor } from "../../../../src/features/storyboard/forms/style_bible_editor";
import { installFakeIpc, settle, type FakeIpc } from "../../../support/fake_ipc";
import { recordToasts } from "../../../support/toasts";

const stored: StyleBible = { medium: "gouache", palette: "ochre", light_logic: "low sun", line: null, aspect: "cinema" };
const preset: StyleBible = { medium: "ink wash", palette: "grey", light_logic: "overcast", line: "brush", aspect: "square" };
let fake: FakeIpc;
let toasts: string[];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  fake = installFakeIpc().answer("promptkit_style_presets", () => [{ id: "ink", label: "Ink", style: preset }]);
});

async function opened(bible: StyleBible | null) {
  fake.answer("promptkit_get_style_bible", () => bible);
  const editor = new StyleBibleEditor("p1");
  await editor.open();
  return editor;
}

describe("style bible", () => {
  it.each([
    ["a stored bible", stored, { style: stored, existed: true, seeds: 0 }],
    ["no bible", null, { style: { medium: "", palette: "", light_logic: "", line: null, aspect: "screen" }, existed: false, seeds: 2 }],
  ])("opens %s", async (_, bible, expected) => {
    const state = (await opened(bible)).getSnapshot();
    expect(state).toMatchObject({ style: expected.style, existed: expected.existed, loaded: true, dirty: false });
    expect(state.seedCandidates).toHaveLength(expected.seeds);
    expect(state.presets.map((p) => p.id)).toEqual(["ink"]);
  });

  it("is dirty while the edits differ from what is stored, and clean when edited back", async () => {
    const editor = await opened(stored);
    editor.setStyle({ ...stored, palette: "teal" });
    expect(editor.getSnapshot().dirty).toBe(true);
    editor.setStyle({ ...stored });
    expect(editor.getSnapshot().dirty).toBe(false);
  });

  it("saves, after which the saved value is the clean one", async () => {
    fake.answer("promptkit_save_style_bible", () => null);
    const editor = await opened(null);
    editor.applyPreset("ink");
    expect(await editor.save()).toBe(true);
    expect(fake.calls.find((c) => c.name === "promptkit_save_style_bible")?.args).toEqual({ projectId: "p1", style: preset });
    expect(editor.getSnapshot()).toMatchObject({ dirty: false, existed: true, saving: false });
  });

  it("keeps the edits and the dirty state when the save fails", async () => {
    fake.answer("promptkit_save_style_bible", () => {
      throw "Invalid input: aspect must not be auto";
    });
    const editor = await opened(stored);
    editor.setStyle({ ...stored, medium: "oil" });
    expect(await editor.save()).toBe(false);
    expect(editor.getSnapshot()).toMatchObject({ dirty: true, saving: false, style: { medium: "oil" } });
    expect(toasts).toEqual(["Couldn't save the style bible. aspect must not be auto"]);
  });

  it("starts from a built-in style: its prefix as the medium, its suffix as the light", async () => {
    const editor = await opened(null);
    editor.applyCatalogSeed("a_cinematic_concept");
    const style = editor.getSnapshot().style;
    expect(style.medium.startsWith("cinematic concept art, end-credits production painting")).toBe(true);
    expect(style.light_logic.startsWith("sun-bleached high-key light")).toBe(true);
    expect(style.palette).toBe("");
  });

  it("opens without presets when they cannot be read", async () => {
    fake.answer("promptkit_style_presets", () => {
      throw "kit down";
    });
    const editor = await opened(stored);
    expect(editor.getSnapshot()).toMatchObject({ loaded: true, presets: [] });
    expect(toasts).toEqual([]);
  });
});

describe("the style bible while an agent changes it", () => {
  const agents: StyleBible = { ...stored, medium: "charcoal", aspect: "square" };

  async function agentSets(bible: StyleBible | null, projectId = "p1", domain = "assets"): Promise<void> {
    fake.answer("promptkit_get_style_bible", () => bible);
    fake.send("mcp-data-changed", { projectId, domain });
    await settle();
  }

  it("shows the agent's bible when nothing is unsaved, clean, so the save button does not write the old one back", async () => {
    const editor = await opened(stored);
    await agentSets(agents);
    expect(editor.getSnapshot()).toMatchObject({ style: agents, dirty: false, existed: true });
    expect(toasts).toEqual([]);
  });

  it("keeps the writer's edited fields, takes the agent's for the others and says so", async () => {
    fake.answer("promptkit_save_style_bible", () => null);
    const editor = await opened(stored);
    editor.setStyle({ ...stored, palette: "teal", medium: "oil" });
    await agentSets(agents);
    expect(editor.getSnapshot()).toMatchObject({ style: { ...agents, palette: "teal", medium: "oil" }, dirty: true });
    expect(toasts).toEqual(["An agent changed the style bible while you had unsaved edits. Your edits were kept; the fields you did not change show the agent's version."]);
    await editor.save();
    expect(fake.calls.find((c) => c.name === "promptkit_save_style_bible")?.args).toEqual({ projectId: "p1", style: { ...agents, palette: "teal", medium: "oil" } });
  });

  it("looks again once its own save has ended instead of taking that save for the agent's", async () => {
    let land!: () => void;
    fake.answer("promptkit_save_style_bible", () => new Promise<null>((resolve) => (land = () => resolve(null))));
    const editor = await opened(stored);
    editor.setStyle({ ...stored, palette: "teal" });
    const saved = editor.save();
    await agentSets({ ...stored, palette: "teal" });
    const reads = fake.callsOf("promptkit_get_style_bible");
    land();
    await saved;
    await settle();
    expect(fake.callsOf("promptkit_get_style_bible")).toBe(reads + 1);
    expect(editor.getSnapshot()).toMatchObject({ style: { ...stored, palette: "teal" }, dirty: false });
    expect(toasts).toEqual([]);
  });

  it.each([
    ["another project", "p2", "assets"],
    ["another slice", "p1", "shots"],
  ])("ignores a change of %s, and every change once closed", async (_, projectId, domain) => {
    const editor = await opened(stored);
    await agentSets(agents, projectId, domain);
    expect(editor.getSnapshot().style).toEqual(stored);
    editor.close();
    await agentSets(agents);
    expect(editor.getSnapshot().style).toEqual(stored);
    expect(fake.listenerCount("mcp-data-changed")).toBe(0);
  });
});
