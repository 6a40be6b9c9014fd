import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../../src/bindings/types";
import { loadProjects, ProjectTypes, sortProjects } from "../../../src/features/home/project_list";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";

const project = (id: string, updated: string): Project => ({
  id,
  user_id: "u1",
  name: id,
  created_at: "2025-01-01T00:00:00Z",
  updated_at: updated,
});

let fake: FakeIpc;
beforeEach(() => {
  fake = installFakeIpc();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

describe("the project list", () => {
  it("puts the newest change first", () => {
    const sorted = sortProjects([
      project("old", "2025-01-02T00:00:00Z"),
      project("new", "2025-03-01T10:00:00Z"),
      project("mid", "2025-02-01T00:00:00Z"),
    ]);
    expect(sorted.map((p) => p.id)).toEqual(["new", "mid", "old"]);
  });

  it("answers null and logs when the list cannot be read", async () => {
    fake.answer("list_projects", () => {
      throw "Database error: disk I/O error";
    });
    expect(await loadProjects()).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Failed to load projects:", "Database error: disk I/O error");
  });
});

describe("ProjectTypes", () => {
  it("asks once per project for the page's life and leaves a failed one unknown", async () => {
    fake.answer("get_project_settings", ({ projectId }) => {
      if (projectId === "broken") throw "Not found: settings";
      return projectId === "bare" ? null : { project_id: projectId, project_type: "screenplay" };
    });
    const types = new ProjectTypes();
    const list = [project("film", "b"), project("bare", "a"), project("broken", "c")];
    await types.fill(list);
    expect([types.get("film"), types.get("bare"), types.get("broken")]).toEqual(["screenplay", null, undefined]);

    await types.fill(list);
    // Only the unknown one is asked again.
    expect(fake.calls.filter((call) => call.name === "get_project_settings").map((call) => call.args.projectId)).toEqual([
      "film",
      "bare",
      "broken",
      "broken",
    ]);
  });
});
