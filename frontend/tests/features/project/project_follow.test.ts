// @vitest-environment happy-dom
// The project views while an agent renames, re-configures or deletes the project.
import { act, createElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project, ProjectSettings } from "../../../src/bindings/types";
import { PROJECT_DELETED_TEXT, useProjectFollow } from "../../../src/features/project/project_follow";
import { useProjectSettings } from "../../../src/features/project/use_project_settings";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { recordToasts } from "../../support/toasts";

let fake: FakeIpc;
let toasts: string[];
let projects: Project[];
let row: ProjectSettings;

const PROJECT = { id: "p1", name: "The Long Road", created_at: "2026-01-01T00:00:00Z", updated_at: "2026-01-01T00:00:00Z" } as Project;
const ROW = { project_id: "p1", genre: "noir", description: "A city at night.", enable_tts: false, enable_image_gen: false } as ProjectSettings;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  toasts = recordToasts();
  projects = [PROJECT];
  row = ROW;
  fake = installFakeIpc()
    .answer("list_projects", () => projects)
    .answer("get_project", ({ projectId }) => {
      const found = projects.find((listed) => listed.id === projectId);
      if (found === undefined) throw `Project '${String(projectId)}' not found`;
      return found;
    })
    .answer("get_project_settings", () => row);
});

afterEach(() => {
  vi.useRealTimers();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** Lets every read that is under way finish, and every timer pending after them run. */
const readsEnded = () => act(() => vi.runOnlyPendingTimersAsync());

/** An agent's change, and everything it set off. */
async function agentChanges(domain: string, projectId = "p1"): Promise<void> {
  await act(async () => {
    fake.send("mcp-data-changed", { projectId, domain });
  });
  await readsEnded();
}

describe("the project settings while an agent changes them", () => {
  let held: ReturnType<typeof useProjectSettings>;
  function Settings() {
    held = useProjectSettings("p1");
    return null;
  }
  const open = () => view.render(createElement(Settings));

  it("shows the agent's settings and the project's new name when nothing is unsaved", async () => {
    await open();
    row = { ...ROW, genre: "western" };
    projects = [{ ...PROJECT, name: "The Longer Road" }];
    await agentChanges("settings");
    expect(held.settings?.genre).toBe("western");
    expect(held.draft.genre).toBe("western");
    await agentChanges("project");
    expect(held.project?.name).toBe("The Longer Road");
    expect(toasts).toEqual([]);
  });

  it("keeps the writer's edited fields, takes the agent's for the others and says so", async () => {
    await open();
    act(() => held.setDraft({ ...held.draft, description: "Mine." }));
    row = { ...ROW, genre: "western", description: "The agent's." };
    await agentChanges("settings");
    expect(held.draft).toMatchObject({ genre: "western", description: "Mine." });
    expect(toasts).toEqual(["An agent changed the project settings while you had unsaved edits. Your edits were kept; the fields you did not change show the agent's version."]);
  });

  it("looks again once its own save has ended", async () => {
    let land!: () => void;
    fake.answer("save_project_settings", () => new Promise((resolve) => (land = () => resolve({ ...ROW, description: "Mine." }))));
    await open();
    act(() => held.setDraft({ ...held.draft, description: "Mine." }));
    let saved!: Promise<boolean>;
    act(() => void (saved = held.save(held.draft)));
    row = { ...ROW, description: "Mine.", genre: "western" };
    await agentChanges("settings");
    expect(fake.callsOf("get_project_settings")).toBe(1);
    await act(async () => {
      land();
      await saved;
    });
    await readsEnded();
    expect(fake.callsOf("get_project_settings")).toBe(2);
    expect(held.draft).toMatchObject({ genre: "western", description: "Mine." });
    expect(toasts).toEqual([]);
  });

  // Told by the kind each failure came with, not by how its text begins.
  it.each([
    ["saving", "save_project_settings", () => held.save(held.draft)],
    ["deleting", "delete_project", () => held.remove()],
  ])("shows the sentence of a failed %s by its kind", async (_name, command, run) => {
    fake.answer(command, () => {
      throw rejectionWithKind("disk full", "database");
    });
    await open();
    let done!: boolean;
    await act(async () => {
      done = await run();
    });
    expect(done).toBe(false);
    expect(held.error).toBe("Something went wrong saving your data. Please try again.");
  });
});

describe("the project route while an agent renames or deletes the project", () => {
  const seen: string[] = [];
  let settingsChanges = 0;
  function Header() {
    useProjectFollow("p1", { onRenamed: (name) => seen.push(name), onSettingsChanged: () => (settingsChanges += 1) });
    return createElement("p", null, "project view");
  }
  const open = () =>
    view.render(
      createElement(
        MemoryRouter,
        { initialEntries: ["/project/p1"] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id", element: createElement(Header) }), createElement(Route, { path: "/", element: createElement("p", null, "dashboard") })),
      ),
    );

  beforeEach(() => {
    seen.length = 0;
    settingsChanges = 0;
  });

  it("follows a rename and a settings change of its own project only", async () => {
    await open();
    projects = [{ ...PROJECT, name: "Read for another project" }];
    await agentChanges("project", "p2");
    await agentChanges("settings", "p2");
    projects = [{ ...PROJECT, name: "The Longer Road" }];
    await agentChanges("project");
    await agentChanges("settings");
    expect(seen).toEqual(["The Longer Road"]);
    expect(settingsChanges).toBe(1);
  });

  it("closes the view of a deleted project and says so", async () => {
    await open();
    projects = [];
    await agentChanges("project");
    expect(view.text()).toBe("dashboard");
    expect(toasts).toEqual([PROJECT_DELETED_TEXT]);
  });

  it("stays when the project cannot be read but is still listed, and goes on following it", async () => {
    await open();
    fake.answer("get_project", () => {
      throw "database is locked";
    });
    await agentChanges("project");
    expect(view.text()).toBe("project view");
    expect(toasts).toEqual([]);
    fake.answer("get_project", () => ({ ...PROJECT, name: "The Longer Road" }));
    await agentChanges("project");
    expect(seen).toEqual(["The Longer Road"]);
  });
});
