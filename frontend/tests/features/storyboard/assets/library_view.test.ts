// @vitest-environment happy-dom
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Asset, AssetCategory } from "../../../../src/bindings/types";
import { ToastService } from "../../../../src/features/shell/toast_service";
import { storyboardAssets } from "../../../../src/features/storyboard/assets/asset_store";
import { StoryboardSurface } from "../../../../src/features/storyboard/storyboard_surface";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../../support/fake_ipc";
import { asset, image, section } from "./fixtures";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeIpc;
let host: HTMLElement;
let root: Root;
let sections: AssetCategory[];
let assets: Asset[];
let path: string;

function Where() {
  path = useLocation().pathname;
  return null;
}

async function mount() {
  await act(async () => {
    root.render(
      createElement(
        MemoryRouter,
        { initialEntries: ["/project/p1/storyboard/library"] },
        createElement(Where),
        createElement(Routes, null, createElement(Route, { path: "/project/:id/*", element: createElement(StoryboardSurface, { projectId: "p1" }) })),
      ),
    );
    await settle();
  });
  await act(settle);
}

const text = () => host.textContent ?? "";
const sectionText = (label: string) => [...host.querySelectorAll(".sb-lib-section")].find((s) => s.querySelector(".sb-lib-section-label")?.textContent === label)?.textContent ?? "";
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

describe("the Library", () => {
  it("files an asset of a deleted section under the built-in section of its type, and shows the card image", async () => {
    await mount();
    expect(text()).toContain("Reusable characters, places and props — so every generated image stays consistent.");
    expect(sectionText("Characters")).toContain("Name elara_v1");
    expect(sectionText("Characters")).toContain("v1 · not in any shots yet");
    expect(sectionText("Cover Art")).toContain("The first image. Set the tone here before any shot.");
    expect(host.querySelector(".sb-lib-card img")?.getAttribute("src")).toBe("asset://localhost/%2Frefs%2Fvan.png");
    expect(text()).not.toContain("Cinematic concept art");
  });

  it.each([
    ["Vehicles", "Delete (empty it first)", true],
    ["Cover Art", "Delete section", false],
  ])("the %s menu offers %s", async (label, entry, disabled) => {
    await mount();
    await click(button(`Manage ${label} section`));
    const item = [...document.querySelectorAll("[role=menuitem]")].find((i) => i.textContent?.includes(entry));
    expect(item).toBeDefined();
    expect(item?.getAttribute("aria-disabled") === "true" || item?.hasAttribute("disabled")).toBe(disabled);
  });

  it("creates an asset in an empty section and opens it", async () => {
    fake.answer("create_asset", () => asset("cover1", { assetType: "item", categoryId: "cover" }));
    await mount();
    await click(button("Add to Cover Art"));
    expect(fake.calls.find((c) => c.name === "create_asset")?.args.input).toMatchObject({ assetType: "item", name: "Untitled Cover", categoryId: "cover" });
    expect(path).toBe("/project/p1/storyboard/compose/asset/cover1");
  });

  it("collapses a section and remembers it for the project", async () => {
    await mount();
    await click([...host.querySelectorAll(".sb-lib-toggle")][1]);
    expect(sectionText("Characters")).not.toContain("Name elara_v1");
    expect(localStorage.getItem("storyboard:lib:collapsed:p1")).toBe('{"chars":true}');
  });
});
