// The storyboard surface as the view suites open it: the answers it asks for on opening a
// project, and the router that mounts it at a path.
import { createElement, type ReactElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import type { Asset, AssetCategory, ProjectFile, StoryboardShot } from "../../../src/bindings/types";
import { StoryboardSurface } from "../../../src/features/storyboard/storyboard_surface";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { documentReply } from "./fixtures";

export interface SurfaceProject {
  files: ProjectFile[];
  /** Read on each call, so a test may change what the next listing returns. */
  shots?: () => StoryboardShot[];
  categories?: () => AssetCategory[];
  assets?: () => Asset[];
  /** The nodes of every text document; none stands for a document without JSON. */
  paragraphs?: unknown[];
}

/** A text document of the project. */
export const textFile = (path: string): ProjectFile => ({ path, name: path.split("/").pop() ?? path, size: 1, is_text: true });

/** Installs a fake shell that answers what the surface and its workspaces load for one project. */
export function installSurfaceIpc(project: SurfaceProject): FakeIpc {
  const { files, shots = () => [], categories = () => [], assets = () => [], paragraphs = [] } = project;
  return installFakeIpc()
    .answer("list_project_files", () => files)
    .answer("list_storyboard_shots", shots)
    .answer("get_storyboard_shot", (args) => shots().find((s) => s.id === args.shotId) ?? Promise.reject("Not found: shot"))
    .answer("list_storyboard_shot_items", () => [])
    .answer("list_asset_categories", categories)
    .answer("list_assets", assets)
    .answer("backfill_shot_generation_thumbnails", () => 0)
    .answer("get_project_file_path", () => "/data/shots")
    .answer("get_file_content_with_json", () => documentReply(...paragraphs));
}

/** The surface of project p1 routed at the path; `beside` renders next to the routes, e.g. to read the location. */
export function surfaceAt(path: string, beside?: ReactElement): ReactElement {
  const routes = createElement(Routes, null, createElement(Route, { path: "/project/:id/*", element: createElement(StoryboardSurface, { projectId: "p1" }) }));
  return createElement(MemoryRouter, { initialEntries: [path] }, ...(beside === undefined ? [] : [beside]), routes);
}
