// @vitest-environment happy-dom
import { createElement } from "react";
import { useLocation } from "react-router-dom";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { storyboardCategories } from "../../../src/features/storyboard/categories_service";
import { storyboardShots } from "../../../src/features/storyboard/shots_service";
import type { FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { shot } from "./fixtures";
import { installSurfaceIpc, surfaceAt, textFile } from "./surface_harness";

let fake: FakeIpc;
let seen: string[];

function Where() {
  seen.push(useLocation().pathname);
  return null;
}

const mount = (path: string) => view.render(surfaceAt(path, createElement(Where)));

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  seen = [];
  fake = installSurfaceIpc({ files: [textFile("one.md"), { path: "cover.png", name: "cover.png", size: 1, is_text: false }], shots: () => [shot("s1", "p1", "p1")] });
});

const view = renderHarness();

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
    expect(view.host.querySelector("[data-storyboard-scroll]")).not.toBeNull();
    view.unmount();
    expect(storyboardShots.projectId).toBeNull();
    expect(storyboardCategories.getSnapshot().projectId).toBeNull();
  });
});
