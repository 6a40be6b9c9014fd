// The storyboard surface opened on a library of three sections, an asset filed under a section
// that was deleted, and one in a section of the user's own with a reference image on its card.
import { act, type ReactElement } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import type { Asset } from "../../../../src/bindings/types";
import { ToastService } from "../../../../src/features/shell/toast_service";
import { storyboardAssets } from "../../../../src/features/storyboard/assets/asset_store";
import { MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { renderHarness, type RenderHarness } from "../../../support/render_harness";
import { installSurfaceIpc, surfaceAt } from "../surface_harness";
import { asset, image, section } from "./fixtures";

export interface LibrarySurface {
  /** The current test's fake shell. */
  readonly fake: FakeIpc;
  /** What the library lists; a test may replace it before it opens the surface. */
  assets: Asset[];
  readonly view: RenderHarness;
  /** Mounts the surface at the path, `beside` next to its routes, and lets its loads settle. */
  open(path: string, beside?: ReactElement): Promise<void>;
}

/** Registers the hooks that give each test a fresh library and unmount the surface after it. */
export function librarySurface(): LibrarySurface {
  const sections = [section("cover", "style", { label: "Cover Art", sortOrder: 0 }), section("chars", "character", { label: "Characters", sortOrder: 1 }), section("cars", null, { label: "Vehicles", sortOrder: 2, iconKey: "car" })];
  let fake: FakeIpc | null = null;

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.stubGlobal("localStorage", new MemoryStorage());
    vi.spyOn(ToastService, "show").mockImplementation(() => "t");
    surface.assets = [asset("elara", { categoryId: "deleted-section" }), asset("van", { assetType: "item", categoryId: "cars" })];
    fake = installSurfaceIpc({ files: [], categories: () => sections, assets: () => surface.assets }).answer("list_asset_reference_images_for_versions", () => [
      image("r1", "van_v1", { absolutePath: "/refs/van.png" }),
    ]);
  });

  afterEach(() => {
    storyboardAssets.setProject(null);
    vi.unstubAllGlobals();
  });

  // Registered after the hooks above, so the surface unmounts before they clean up.
  const view = renderHarness();

  const surface: LibrarySurface = {
    get fake() {
      if (fake === null) throw new Error("the library surface is used outside a test");
      return fake;
    },
    assets: [],
    view,
    async open(path, beside) {
      await view.render(surfaceAt(path, beside));
      await act(settle);
    },
  };
  return surface;
}
