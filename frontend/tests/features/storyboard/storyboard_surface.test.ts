// @vitest-environment happy-dom
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { storyboardCategories } from "../../../src/features/storyboard/categories_service";
import { storyboardShots } from "../../../src/features/storyboard/shots_service";
import { StoryboardSurface } from "../../../src/features/storyboard/storyboard_surface";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { shot } from "./fixtures";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeIpc;
let host: HTMLElement;
let root: Root;
let seen: string[];

function Where() {
  seen.push(useLocation().pathname);
  return null;
}

async function mount(path: string) {
  await act(async () => {
    root.render(
      createElement(
        MemoryRouter,
        { initialEntries: [path] },
        createElement(Where),
        createElement(Routes, null, createElement(Route, { path: "/project/:id/*", element: createElement(StoryboardSurface, { projectId: "p1" }) })),
      ),
    );
    await settle();
  });
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  seen = [];
  fake = installFakeIpc()
    .answer("list_project_files", () => [
      { path: "one.md", name: "one.md", size: 1, is_text: true },
      { path: "cover.png", name: "cover.png", size: 1, is_text: false },
    ])
    .answer("list_storyboard_shots", () => [shot("s1", "p1", "p1")])
    .answer("list_storyboard_shot_items", () => [])
    .answer("list_asset_categories", () => [])
    .answer("list_assets", () => [])
    .answer("backfill_shot_generation_thumbnails", () => 0)
    .answer("get_file_content_with_json", () => ({ node_id: "n", content: "", json_content: null, version: 1, has_json: false }));
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe("the storyboard surface", () => {
  it.each<[string, string]>([
    ["/project/p1/storyboard", "/project/p1/storyboard/timeline"],
    ["/project/p1/storyboard/compose/shot/new", "/project/p1/storyboard/timeline"],
    ["/project/p1/storyboard/asset/a1", "/project/p1/storyboard/compose/asset/a1"],
    ["/project/p1/storyboard/nowhere", "/project/p1/storyboard/timeline"],
  ])("%s ends at %s", async (start, end) => {
    await mount(start);
    expect(seen[seen.length - 1]).toBe(end);
  });

  it("points the services at the project, loads every text document's shots and items, and lets go on unmount", async () => {
    await mount("/project/p1/storyboard/timeline");
    expect(storyboardShots.projectId).toBe("p1");
    expect(storyboardCategories.getSnapshot().projectId).toBe("p1");
    expect(fake.calls.filter((c) => c.name === "list_storyboard_shots").map((c) => c.args.filePath)).toEqual(["one.md"]);
    expect(fake.calls.find((c) => c.name === "list_storyboard_shot_items")?.args).toEqual({ projectId: "p1", shotId: "s1" });
    expect(host.querySelector("[data-storyboard-scroll]")).not.toBeNull();
    act(() => root.unmount());
    expect(storyboardShots.projectId).toBeNull();
    expect(storyboardCategories.getSnapshot().projectId).toBeNull();
    root = createRoot(host);
  });
});
