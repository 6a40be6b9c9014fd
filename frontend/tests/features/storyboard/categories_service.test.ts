import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AssetCategory } from "../../../src/bindings/types";
import { StoryboardCategoriesService } from "../../../src/features/storyboard/categories_service";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { recordToasts } from "../../support/toasts";

const category = (id: string, sortOrder: number): AssetCategory => ({ id, projectId: "p1", label: id, iconKey: "user", isBuiltin: false, sortOrder, assetCount: 0, createdAt: "", updatedAt: "" });

let fake: FakeIpc;
let toasts: string[];
let service: StoryboardCategoriesService;
const order = () => service.categoriesList().map((c) => c.id);

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  toasts = recordToasts();
  fake = installFakeIpc().answer("list_asset_categories", () => [category("b", 1), category("a", 0), category("c", 2)]);
  service = new StoryboardCategoriesService();
});

describe("asset sections", () => {
  it("loads once per project, in order", async () => {
    await service.ensureLoaded("p1");
    await service.ensureLoaded("p1");
    expect(fake.callsOf("list_asset_categories")).toBe(1);
    expect(order()).toEqual(["a", "b", "c"]);
  });

  it("shows a reorder at once and keeps it when the native side agrees", async () => {
    fake.answer("reorder_asset_categories", () => null);
    await service.ensureLoaded("p1");
    const running = service.reorder(["c", "a", "b"]);
    expect(order()).toEqual(["c", "a", "b"]);
    await running;
    expect(order()).toEqual(["c", "a", "b"]);
  });

  it("restores the previous order, reloads and says so when a reorder fails", async () => {
    fake.answer("reorder_asset_categories", () => {
      throw "Invalid input: unknown section";
    });
    await service.ensureLoaded("p1");
    await service.reorder(["c", "a", "b"]);
    expect(order()).toEqual(["a", "b", "c"]);
    expect(toasts).toEqual(["Reordering sections failed. unknown section"]);
    expect(fake.callsOf("list_asset_categories")).toBe(2);
  });

  it.each<[string, string, () => Promise<unknown>, unknown]>([
    ["Creating section", "create_asset_category", () => service.create("Props", null), null],
    ["Renaming section", "update_asset_category", () => service.update("a", { label: "Cast" }), null],
    ["Deleting section", "delete_asset_category", () => service.remove("a"), false],
  ])("%s failing is a toast and an empty answer", async (action, command, call, empty) => {
    fake.answer(command, () => {
      throw "Invalid input: refused";
    });
    await service.ensureLoaded("p1");
    expect(await call()).toBe(empty);
    expect(toasts).toEqual([`${action} failed. refused`]);
  });

  it("sends null for a missing icon and inserts the created section in order", async () => {
    fake.answer("create_asset_category", () => category("new", 1.5));
    await service.ensureLoaded("p1");
    await service.create("Props", null);
    expect(fake.calls.find((c) => c.name === "create_asset_category")?.args).toEqual({ input: { projectId: "p1", label: "Props", iconKey: null } });
    expect(order()).toEqual(["a", "b", "new", "c"]);
  });
});
