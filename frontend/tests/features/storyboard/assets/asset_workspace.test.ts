// @vitest-environment happy-dom
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Asset, AssetCategory } from "../../../../src/bindings/types";
import { ToastService } from "../../../../src/features/shell/toast_service";
import { storyboardAssets } from "../../../../src/features/storyboard/assets/asset_store";
import { assetSheetBridge } from "../../../../src/features/storyboard/generation/rail_bridges";
import { StoryboardSurface } from "../../../../src/features/storyboard/storyboard_surface";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { asset, image, section, version } from "./fixtures";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeIpc;
let host: HTMLElement;
let root: Root;
let sections: AssetCategory[];
let assets: Asset[];

let start = "/project/p1/storyboard/compose/asset/elara";

async function mount() {
  await act(async () => {
    root.render(
      createElement(
        MemoryRouter,
        { initialEntries: [start] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id/*", element: createElement(StoryboardSurface, { projectId: "p1" }) })),
      ),
    );
    await settle();
  });
  await act(settle);
}

const text = () => host.textContent ?? "";
const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label);
async function click(element: Element | undefined) {
  await act(async () => {
    element?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    await settle();
  });
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  vi.spyOn(ToastService, "show").mockImplementation(() => "t");
  sections = [section("cover", "style", { label: "Cover Art", sortOrder: 0 }), section("chars", "character", { label: "Characters", sortOrder: 1 }), section("cars", null, { label: "Vehicles", sortOrder: 2, iconKey: "car" })];
  assets = [asset("elara", { categoryId: "deleted-section" }), asset("van", { assetType: "item", categoryId: "cars" })];
  fake = installFakeIpc()
    .answer("list_project_files", () => [])
    .answer("list_asset_categories", () => sections)
    .answer("list_assets", () => assets)
    .answer("list_asset_reference_images_for_versions", () => [image("r1", "van_v1", { absolutePath: "/refs/van.png" })])
    .answer("backfill_shot_generation_thumbnails", () => 0)
    .answer("get_project_file_path", () => "/data/shots");
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  storyboardAssets.setProject(null);
  vi.unstubAllGlobals();
});

describe("the asset workspace", () => {
  it("says when the asset is gone once the list has loaded", async () => {
    start = "/project/p1/storyboard/compose/asset/nobody";
    await mount();
    expect(text()).toContain("This asset no longer exists. It may have been deleted.");
    start = "/project/p1/storyboard/compose/asset/elara";
  });

  it("saves the edited definition to the current version with its tags", async () => {
    assets = [asset("elara", { versions: [version("elara_v1", { assetId: "elara", name: "Elara", tags: ["hero"] })] })];
    fake.answer("list_asset_reference_images", () => []).answer("update_asset_version", () => version("elara_v1"));
    await mount();
    expect(button("Saved")?.hasAttribute("disabled")).toBe(true);
    expect(button("Send")?.getAttribute("title")).toBe("Generate first reference");
    const name = host.querySelector<HTMLInputElement>("input[placeholder^='Elara, The Cracked Mug']");
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(name, "  Elara Vance ");
      name?.dispatchEvent(new Event("input", { bubbles: true }));
      await settle();
    });
    await click(button("Save Asset"));
    expect(fake.calls.find((c) => c.name === "update_asset_version")?.args.input).toEqual({
      assetId: "elara",
      versionId: "elara_v1",
      name: "Elara Vance",
      description: "",
      visualReferencePrompt: "",
      shotPrompt: "",
      tags: ["hero"],
      changeNote: "",
      loraBinding: null,
      projectId: "p1",
    });
  });

  it("shows a failed render's own message under the preview", async () => {
    fake.answer("list_asset_reference_images", () => [image("bad", "elara_v1", { status: "error", errorMessage: "ComfyUI refused the workflow" }), image("bad2", "elara_v1", { status: "error" })]);
    await mount();
    expect(text()).toContain("ComfyUI refused the workflow");
    await click(host.querySelectorAll(".sb-ws-tile")[1]);
    expect(text()).toContain("Generation failed");
  });

  it("ignores Ctrl+Enter while a reference is rendering, and sends once it is done", async () => {
    let rows = [image("busy", "elara_v1", { status: "generating" })];
    fake.answer("list_asset_reference_images", () => rows).answer("generate_asset_reference", () => image("new", "elara_v1"));
    await mount();
    const press = () =>
      act(async () => {
        document.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }));
        await settle();
      });
    await press();
    expect(fake.callsOf("generate_asset_reference")).toBe(0);
    rows = [image("busy", "elara_v1")];
    await act(async () => {
      await storyboardAssets.loadReferenceImages("elara_v1");
      await settle();
    });
    await press();
    expect(fake.callsOf("generate_asset_reference")).toBe(1);
  });

  it("shows its sheet on the rail while open and nothing once closed", async () => {
    fake.answer("list_asset_reference_images", () => [image("r1", "elara_v1")]);
    await mount();
    expect(assetSheetBridge.getSnapshot()).toMatchObject({ displayName: "Name elara_v1", sheetLabel: "Reference sheet", versionNumber: 1, images: [{ id: "r1" }] });
    act(() => root.unmount());
    expect(assetSheetBridge.getSnapshot()).toBeNull();
    root = createRoot(host);
  });

  it("deletes the asset after the confirmation and returns to the Library", async () => {
    fake.answer("list_asset_reference_images", () => []).answer("plugin:dialog|ask", () => true).answer("delete_asset", () => null);
    await mount();
    await click(button("Asset actions"));
    await click([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent?.includes("Delete asset")));
    expect(fake.calls.find((c) => c.name === "plugin:dialog|ask")?.args).toMatchObject({ message: 'Delete "Name elara_v1"? This removes all versions.', title: "Delete Asset", kind: "warning" });
    expect(fake.calls.find((c) => c.name === "delete_asset")?.args).toEqual({ projectId: "p1", assetId: "elara" });
    expect(text()).toContain("Reusable characters, places and props");
  });
});
