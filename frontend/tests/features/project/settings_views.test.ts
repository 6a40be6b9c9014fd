// @vitest-environment happy-dom
// The project settings dialog of the project menu and the project settings screen: a row read,
// shown, edited and saved whole, and what each view shows afterwards.
import { createElement } from "react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project, ProjectSettings, SaveProjectSettingsInput } from "../../../src/bindings/types";
import { ProjectSettingsDialog } from "../../../src/features/project/project_settings_dialog";
import { ProjectSettingsScreen } from "../../../src/features/project/project_settings_screen";
import { onWindowEvent } from "../../../src/features/document_views/settings_events";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { SAVE_INPUT_DEFAULTS } from "./fixtures";
import { buttonLabelled, chooseOption, click, typeInto } from "../../support/user_actions";

const PROJECT: Project = { id: "p1", user_id: "u1", name: "The Long Road", created_at: "2026-01-01T09:00:00Z", updated_at: "2026-02-01T09:00:00Z" };
const ROW: ProjectSettings = {
  project_id: "p1",
  description: "A city at night.",
  genre: "Noir",
  project_type: "novel",
  template: "novel",
  ai_model: "m1",
  ai_style: "formal",
  enable_auto_suggestions: true,
  enable_tts: true,
  enable_image_gen: false,
  enable_audio_enhancement: true,
  editor_page_width: "medium",
  image_default_steps: 30,
  created_at: "2026-01-01T09:00:00Z",
  updated_at: "2026-02-01T09:00:00Z",
};

/** What the save sends for ROW: every key, the ones no form edits as stored. */
const ROW_INPUT: SaveProjectSettingsInput = {
  ...SAVE_INPUT_DEFAULTS,
  description: "A city at night.",
  genre: "Noir",
  projectType: "novel",
  template: "novel",
  aiModel: "m1",
  aiStyle: "formal",
  enableTts: true,
  imageDefaultSteps: 30,
};

let fake: FakeIpc;
let row: ProjectSettings;
let announced: string[];
let stopListening: Array<() => void>;
let location = "";

function saved(): unknown {
  return fake.calls.find((call) => call.name === "save_project_settings")?.args.input;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  row = ROW;
  announced = [];
  stopListening = ["page-width-changed", "project-settings-changed"].map((name) => onWindowEvent(name, (detail) => announced.push(`${name} ${JSON.stringify(detail)}`)));
  fake = installFakeIpc()
    .answer("get_project", () => PROJECT)
    .answer("get_project_settings", () => row)
    .answer("get_llm_context", ({ contextType }) => `the ${String(contextType)} template`)
    .answer("save_project_settings", ({ input }) => {
      const sent = input as SaveProjectSettingsInput;
      row = { ...row, genre: sent.genre, editor_page_width: sent.editorPageWidth, enable_tts: sent.enableTts ?? false };
      return row;
    });
});

afterEach(() => {
  for (const stop of stopListening) stop();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** The shown value of a settings row. */
const field = (id: string, within: ParentNode = view.host) => within.querySelector(`[data-field="${id}"] dd`)?.textContent ?? null;
const input = (label: string, within: ParentNode = view.host) => within.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
const select = (label: string, within: ParentNode = view.host) => within.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`);

describe("the project settings dialog", () => {
  const dialog = () => document.querySelector<HTMLElement>('[role=dialog][aria-label="Project Settings"]') ?? document.body;

  it("shows the row, edits it and saves every field, then announces the page width and the switches", async () => {
    const onSaved = vi.fn();
    await view.render(createElement(ProjectSettingsDialog, { projectId: "p1", onClose: () => {}, onDeleted: () => {}, onSaved }));
    expect(dialog().textContent).toContain("Configure your project preferences");
    expect([field("project_type", dialog()), field("description", dialog()), field("genre", dialog()), field("template", dialog())]).toEqual(["Novel", "A city at night.", "Noir", "Novel"]);
    expect(field("editor_page_width", dialog())).toBe("Medium/Blog (680px)");
    expect([field("ai_style", dialog()), field("enable_tts", dialog())]).toEqual(["Formal", "Enabled"]);
    for (const line of ["AI Assistant Inline Context", "AI Assistant Chat Context", "Project Info", "Knowledge Base", "Danger Zone"]) expect(dialog().textContent).toContain(line);

    await click(buttonLabelled("Edit", dialog()));
    expect(buttonLabelled("Delete Project", dialog())?.disabled).toBe(true);
    await typeInto(input("Genre", dialog()), "Noir thriller");
    await chooseOption(select("Editor Page Width", dialog()), "6x9_trade");
    await click(buttonLabelled("Save", dialog()));

    expect(saved()).toEqual({ ...ROW_INPUT, genre: "Noir thriller", editorPageWidth: "6x9_trade" });
    expect(announced).toEqual([`page-width-changed {"width":"6x9_trade"}`, `project-settings-changed {"enable_tts":true,"enable_image_gen":false}`]);
    expect(onSaved).toHaveBeenCalledWith(expect.objectContaining({ genre: "Noir thriller" }));
    expect([field("genre", dialog()), field("editor_page_width", dialog())]).toEqual(["Noir thriller", "6x9 Trade (450px)"]);
    expect(buttonLabelled("Edit", dialog())).toBeDefined();
  });
});

describe("the project settings screen", () => {
  function LocationProbe() {
    location = useLocation().pathname;
    return null;
  }
  const show = () =>
    view.render(
      createElement(
        MemoryRouter,
        { initialEntries: ["/project/p1/settings"] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id/settings", element: createElement(ProjectSettingsScreen) }), createElement(Route, { path: "*", element: null })),
        createElement(LocationProbe),
      ),
    );

  it("shows the row with every preference, and saves an edit whole", async () => {
    await show();
    expect(view.text()).toContain("Configure your project preferences and AI settings");
    expect([field("ai_model"), field("ai_style"), field("enable_auto_suggestions"), field("enable_tts"), field("enable_image_gen")]).toEqual(["m1", "Formal", "Enabled", "Enabled", "Disabled"]);

    await click(buttonLabelled("Edit"));
    await typeInto(input("Genre"), "");
    await click(view.host.querySelector(`[data-field="enable_tts"] button[role="switch"]`));
    await click(buttonLabelled("Save"));

    expect(saved()).toEqual({ ...ROW_INPUT, genre: null, enableTts: false });
    expect([field("genre"), field("enable_tts")]).toEqual(["—", "Disabled"]);
    expect(buttonLabelled("Edit")).toBeDefined();
  });

  it("deletes the project after the shell's confirmation and leaves for the dashboard", async () => {
    fake.answer("plugin:dialog|ask", () => true).answer("delete_project", () => null);
    await show();
    await click(buttonLabelled("Delete Project"));
    expect(fake.calls.find((call) => call.name === "plugin:dialog|ask")?.args).toEqual({ message: 'Are you sure you want to delete "The Long Road"? This action cannot be undone.', title: "Delete Project", kind: "warning" });
    expect(fake.calls.find((call) => call.name === "delete_project")?.args).toEqual({ projectId: "p1" });
    expect(location).toBe("/");
  });
});
