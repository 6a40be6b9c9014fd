// The library both asset views open on: three sections, an asset filed under a section that
// was deleted, and one in a section of the user's own with a reference image on its card.
import type { Asset } from "../../../../src/bindings/types";
import type { FakeIpc } from "../../../support/fake_ipc";
import { installSurfaceIpc } from "../surface_harness";
import { asset, image, section } from "./fixtures";

export const libraryAssets = (): Asset[] => [asset("elara", { categoryId: "deleted-section" }), asset("van", { assetType: "item", categoryId: "cars" })];

/** A project without documents whose library lists the sections and whatever `assets` returns at the time. */
export function installLibraryIpc(assets: () => Asset[]): FakeIpc {
  const sections = [section("cover", "style", { label: "Cover Art", sortOrder: 0 }), section("chars", "character", { label: "Characters", sortOrder: 1 }), section("cars", null, { label: "Vehicles", sortOrder: 2, iconKey: "car" })];
  return installSurfaceIpc({ files: [], categories: () => sections, assets }).answer("list_asset_reference_images_for_versions", () => [image("r1", "van_v1", { absolutePath: "/refs/van.png" })]);
}
