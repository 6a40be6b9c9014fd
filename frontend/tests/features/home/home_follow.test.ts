// @vitest-environment happy-dom
import { createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../../src/bindings/types";
import { HomeScreen } from "../../../src/features/home/home_screen";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, rejectionWithKind, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";

let fake: FakeIpc;
let projects: Project[];
const project = (id: string, name: string, updated_at: string): Project => ({ id, name, created_at: updated_at, updated_at }) as Project;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  vi.stubGlobal("IntersectionObserver", class { observe(): void {} disconnect(): void {} });
  projects = [project("p1", "The Long Road", "2026-01-02T00:00:00Z")];
  fake = installFakeIpc()
    .answer("list_projects", () => projects)
    .answer("get_project_settings", () => null);
});

afterEach(() => {
  vi.useRealTimers();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** An agent's change, and everything it set off: its reads and every timer pending after them. */
async function agentChanges(projectId: string, domain: string): Promise<void> {
  await act(async () => {
    fake.send("mcp-data-changed", { projectId, domain });
  });
  await act(() => vi.runOnlyPendingTimersAsync());
}

describe("the dashboard while an agent works on projects", () => {
  it("shows a project the agent created, renamed or deleted", async () => {
    await view.render(createElement(MemoryRouter, null, createElement(HomeScreen)));
    expect(view.text()).toContain("The Long Road");

    projects = [project("p2", "Harbour Lights", "2026-01-03T00:00:00Z"), ...projects];
    await agentChanges("p2", "project");
    expect(view.text()).toContain("Harbour Lights");
    expect(view.text()).toContain("2 projects");

    projects = [project("p2", "Harbour Lights, Again", "2026-01-04T00:00:00Z"), project("p1", "The Long Road", "2026-01-02T00:00:00Z")];
    await agentChanges("p2", "project");
    expect(view.text()).toContain("Harbour Lights, Again");

    projects = projects.filter((listed) => listed.id !== "p1");
    await agentChanges("p1", "project");
    expect(view.text()).not.toContain("The Long Road");
    expect(view.text()).toContain("1 project");
  });

  it("reads the list again for project changes only", async () => {
    await view.render(createElement(MemoryRouter, null, createElement(HomeScreen)));
    const reads = fake.callsOf("list_projects");
    projects = [project("p1", "The Longer Road", "2026-01-03T00:00:00Z")];
    for (const domain of ["files", "settings", "shots"]) await agentChanges("p1", domain);
    expect(view.text()).not.toContain("The Longer Road");
    // The project change that follows is read, and it is the only one that was.
    await agentChanges("p1", "project");
    expect(view.text()).toContain("The Longer Road");
    expect(fake.callsOf("list_projects")).toBe(reads + 1);
  });
});

describe("the dashboard when the data folder cannot be used", () => {
  const DATA_FOLDER = "/home/ada/tolvane/studio";
  const REASON = "Not a directory (os error 20)";

  it("says where the folder is and why, and offers no project to create", async () => {
    fake.answer("list_projects", () => {
      throw rejectionWithKind(`I/O error: ${REASON}`, "io", { cause: "data_folder_unusable", path: DATA_FOLDER, reason: REASON });
    });
    await view.render(createElement(MemoryRouter, null, createElement(HomeScreen)));
    expect(view.text()).toContain(
      `Tolvane Studio cannot use its data folder ${DATA_FOLDER}: ${REASON}. Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again.`,
    );
    expect(view.text()).not.toContain("Create your first project");
    expect(view.text()).not.toContain("Start new project");
    expect(view.text()).toContain("0 projects");
  });

  it("lists the projects again once the folder can be used", async () => {
    let usable = false;
    fake.answer("list_projects", () => {
      if (!usable) throw rejectionWithKind(`I/O error: ${REASON}`, "io", { cause: "data_folder_unusable", path: DATA_FOLDER, reason: REASON });
      return projects;
    });
    await view.render(createElement(MemoryRouter, null, createElement(HomeScreen)));
    expect(view.text()).toContain(DATA_FOLDER);
    usable = true;
    await agentChanges("p1", "project");
    expect(view.text()).not.toContain(DATA_FOLDER);
    expect(view.text()).toContain("The Long Road");
  });

  // Any other failure of the list keeps what the dashboard showed, as before.
  it("keeps offering a first project when the list fails for another reason", async () => {
    fake.answer("list_projects", () => {
      throw rejectionWithKind("Database error: disk I/O error", "database");
    });
    await view.render(createElement(MemoryRouter, null, createElement(HomeScreen)));
    expect(view.text()).toContain("Create your first project");
    expect(view.text()).not.toContain("cannot use its data folder");
  });
});
