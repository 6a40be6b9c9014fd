// @vitest-environment happy-dom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { storyboardAssets } from "../../../../src/features/storyboard/assets/asset_store";
import { sidebarPrefsStore } from "../../../../src/features/frame/sidebar_prefs_store";
import { assetSheetBridge } from "../../../../src/features/storyboard/generation/rail_bridges";
import { settle } from "../../../support/fake_ipc";
import { buttonLabelled as button, click, typeInto } from "../../../support/user_actions";
import { asset, image, version } from "./fixtures";
import { librarySurface } from "./library_harness";

const library = librarySurface();
const { view } = library;
const text = view.text;

let start = "/project/p1/storyboard/compose/asset/elara";
const mount = () => library.open(start);

describe("the asset workspace", () => {
  it("says when the asset is gone once the list has loaded", async () => {
    start = "/project/p1/storyboard/compose/asset/nobody";
    await mount();
    expect(text()).toContain("This asset no longer exists. It may have been deleted.");
    start = "/project/p1/storyboard/compose/asset/elara";
  });

  it("saves the edited definition to the current version with its tags", async () => {
    library.assets = [asset("elara", { versions: [version("elara_v1", { assetId: "elara", name: "Elara", tags: ["hero"] })] })];
    library.fake.answer("list_asset_reference_images", () => []).answer("update_asset_version", () => version("elara_v1"));
    await mount();
    expect(button("Saved")?.hasAttribute("disabled")).toBe(true);
    expect(button("Send")?.getAttribute("title")).toBe("Generate first reference");
    await typeInto(view.host.querySelector<HTMLInputElement>("input[placeholder^='Elara, The Cracked Mug']"), "  Elara Vance ");
    await click(button("Save Asset"));
    expect(library.fake.calls.find((c) => c.name === "update_asset_version")?.args.input).toEqual({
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

  it("shows a failed render's sentence under the preview", async () => {
    const raw = "Network error: Failed to connect to 127.0.0.1 port 47157 after 0 ms: Couldn't connect to server";
    library.fake.answer("list_asset_reference_images", () => [image("bad", "elara_v1", { status: "error", errorMessage: raw }), image("bad2", "elara_v1", { status: "error" })]);
    await mount();
    expect(text()).toContain("A network request failed. Please check your connection and try again.");
    expect(text()).not.toContain(raw);
    await click(view.host.querySelectorAll(".sb-ws-tile")[1]);
    expect(text()).toContain("Generation failed");
  });

  it("ignores Ctrl+Enter while a reference is rendering, and sends once it is done", async () => {
    let rows = [image("busy", "elara_v1", { status: "generating" })];
    library.fake.answer("list_asset_reference_images", () => rows).answer("generate_asset_reference", () => image("new", "elara_v1"));
    await mount();
    const press = () =>
      act(async () => {
        document.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }));
        await settle();
      });
    await press();
    expect(library.fake.callsOf("generate_asset_reference")).toBe(0);
    rows = [image("busy", "elara_v1")];
    await act(async () => {
      await storyboardAssets.loadReferenceImages("elara_v1");
      await settle();
    });
    await press();
    expect(library.fake.callsOf("generate_asset_reference")).toBe(1);
  });

  describe("the out-of-memory card", () => {
    const card = () => view.host.querySelector(".sb-ws-oom");
    async function runOutOfMemory() {
      let renders = 0;
      library.fake.answer("list_asset_reference_images", () => []).answer("generate_asset_reference", () => {
        renders += 1;
        return image(`bad${renders}`, "elara_v1", { status: "error", errorMessage: "CUDA out of memory" });
      });
      await mount();
      await click(button("Send"));
      expect(card()?.textContent).toContain("Your computer ran out of memory while generating.");
      expect(card()?.textContent).toContain("Close other apps and try again, or switch to a faster style.");
    }

    it("closes at its close mark", async () => {
      await runOutOfMemory();
      await click(button("Close", card() ?? undefined));
      expect(card()).toBeNull();
      expect(library.fake.callsOf("generate_asset_reference")).toBe(1);
    });

    it("renders again from Retry", async () => {
      await runOutOfMemory();
      await click(button("Retry", card() ?? undefined));
      expect(library.fake.callsOf("generate_asset_reference")).toBe(2);
      // The second attempt ran out of memory too, so the card is back for it.
      expect(card()).not.toBeNull();
    });

    it("opens the compositions rail with the render queue from Open queue", async () => {
      sidebarPrefsStore.update("storyboard", { rightCollapsed: true, rightActiveView: "chat" });
      await runOutOfMemory();
      await click(button("Open queue", card() ?? undefined));
      expect(card()).toBeNull();
      expect(sidebarPrefsStore.getSnapshot().storyboard).toMatchObject({ rightCollapsed: false, rightActiveView: "composition" });
    });
  });

  it("shows its sheet on the rail while open and nothing once closed", async () => {
    library.fake.answer("list_asset_reference_images", () => [image("r1", "elara_v1")]);
    await mount();
    expect(assetSheetBridge.getSnapshot()).toMatchObject({ displayName: "Name elara_v1", sheetLabel: "Reference sheet", versionNumber: 1, images: [{ id: "r1" }] });
    view.unmount();
    expect(assetSheetBridge.getSnapshot()).toBeNull();
  });

  it("deletes the asset after the confirmation and returns to the Library", async () => {
    library.fake.answer("list_asset_reference_images", () => []).answer("plugin:dialog|ask", () => true).answer("delete_asset", () => null);
    await mount();
    await click(button("Asset actions"));
    await click([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent?.includes("Delete asset")));
    expect(library.fake.calls.find((c) => c.name === "plugin:dialog|ask")?.args).toMatchObject({ message: 'Delete "Name elara_v1"? This removes all versions.', title: "Delete Asset", kind: "warning" });
    expect(library.fake.calls.find((c) => c.name === "delete_asset")?.args).toEqual({ projectId: "p1", assetId: "elara" });
    expect(text()).toContain("Reusable characters, places and props");
  });
});
