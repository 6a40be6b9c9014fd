// @vitest-environment happy-dom
import { act, createElement, type ReactElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Result } from "../../../../src/bindings/commands";
import type { AssetReferenceImage, ComfyInstalledModels, ComfySettings } from "../../../../src/bindings/types";
import { notifyComfySettingsChanged } from "../../../../src/features/comfy/comfy_settings_events";
import { SheetTile } from "../../../../src/features/storyboard/assets/reference_preview";
import { CompositionsRail } from "../../../../src/features/storyboard/generation/compositions_rail";
import { FullscreenViewer, onPaintedArea } from "../../../../src/features/storyboard/generation/fullscreen_viewer";
import { referenceMenuItems } from "../../../../src/features/storyboard/generation/image_context_menu";
import { assetSheetBridge } from "../../../../src/features/storyboard/generation/rail_bridges";
import { ReferenceTile } from "../../../../src/features/storyboard/generation/reference_tile";
import { VideoCapabilityService, videoReasonText } from "../../../../src/features/storyboard/generation/video_capability";
import { renderHarness } from "../../../support/render_harness";

const ok = <T,>(data: T): Result<T> => ({ status: "ok", data });
const settings = (enabled: boolean, baseUrl: string) => ({ enabled, baseUrl }) as ComfySettings;
const models = (change: Partial<ComfyInstalledModels>) => ({ ok: true, error: null, checkpoints: [], diffusionModels: [], textEncoders: [], vaes: [], loras: [], ...change }) as ComfyInstalledModels;

describe("the video capability probe", () => {
  it.each([
    ["ComfyUI is off", ok(settings(false, "http://h")), ok(models({ videoCapable: true })), false, "Video renders run on your ComfyUI — enable it in Settings → Models."],
    ["the address is blank", ok(settings(true, "  ")), ok(models({ videoCapable: true })), false, "Video renders run on your ComfyUI — enable it in Settings → Models."],
    ["the model list fails", ok(settings(true, "http://h")), { status: "error", error: "connection refused" } as Result<ComfyInstalledModels>, false, "Couldn't reach your ComfyUI to check for video support. connection refused"],
    ["the instance answers not ok", ok(settings(true, "http://h")), ok(models({ ok: false, error: "timed out" })), false, "Couldn't reach your ComfyUI to check for video support. timed out"],
    ["the video models are missing", ok(settings(true, "http://h")), ok(models({ videoCapable: false })), false, "Your ComfyUI can't render video yet — install the MiniMax H3 models and the MiniMaxH3ImageToVideo node, then reconnect."],
    ["everything is there", ok(settings(true, "http://h")), ok(models({ videoCapable: true })), true, null],
  ])("when %s", async (_name, read, list, capable, sentence) => {
    const service = new VideoCapabilityService({ getSettings: async () => read, listInstalledModels: async () => list });
    await service.probe();
    const state = service.getSnapshot();
    expect(state).toMatchObject({ status: "resolved", probing: false, capable });
    expect(state.reason === null ? null : videoReasonText(state.reason, state.detail)).toBe(sentence);
  });

  it("reads a thrown error as unreachable", async () => {
    const service = new VideoCapabilityService({ getSettings: () => Promise.reject(new Error("socket closed")), listInstalledModels: async () => ok(models({})) });
    await service.probe();
    expect(service.getSnapshot()).toMatchObject({ reason: "unreachable", detail: "socket closed" });
  });

  it("runs one probe at a time, announces only changes, and probes again on focus until capable and on settings changes", async () => {
    let capable = false;
    const getSettings = vi.fn(async () => ok(settings(true, "http://h")));
    const service = new VideoCapabilityService({ getSettings, listInstalledModels: async () => ok(models({ videoCapable: capable })) });
    const announced: boolean[] = [];
    service.subscribe(() => announced.push(service.getSnapshot().capable));
    await Promise.all([service.probe(), service.probe()]);
    expect(getSettings).toHaveBeenCalledTimes(1);
    await service.probe();
    expect(announced.filter((value) => value)).toEqual([]);
    const target = new EventTarget();
    const stop = service.follow(target as unknown as Window);
    capable = true;
    target.dispatchEvent(new Event("focus"));
    await vi.waitFor(() => expect(service.getSnapshot().capable).toBe(true));
    const reads = getSettings.mock.calls.length;
    target.dispatchEvent(new Event("focus"));
    notifyComfySettingsChanged();
    await vi.waitFor(() => expect(getSettings.mock.calls.length).toBe(reads + 1));
    stop();
  });
});

describe("the video capability after a ComfyUI change, without a focus event", () => {
  const enabledLater = () => {
    let enabled = false;
    const service = new VideoCapabilityService({ getSettings: async () => ok(settings(enabled, "http://h")), listInstalledModels: async () => ok(models({ videoCapable: true })) });
    return { service, enable: () => (enabled = true) };
  };
  const idle = () => new EventTarget() as unknown as Window;

  it("a view that follows again after ComfyUI was enabled elsewhere sees it", async () => {
    const { service, enable } = enabledLater();
    service.follow(idle())();
    await vi.waitFor(() => expect(service.getSnapshot()).toMatchObject({ status: "resolved", reason: "comfy_off" }));
    enable();
    notifyComfySettingsChanged();
    const stop = service.follow(idle());
    await vi.waitFor(() => expect(service.getSnapshot().capable).toBe(true));
    stop();
  });

  it("a change announced while a probe runs is probed again", async () => {
    const { service, enable } = enabledLater();
    const stop = service.follow(idle());
    enable();
    notifyComfySettingsChanged();
    await vi.waitFor(() => expect(service.getSnapshot().capable).toBe(true));
    stop();
  });
});

describe("the fullscreen viewer", () => {
  it.each([
    ["the middle of a wide picture", { width: 1000, height: 1000 }, { width: 2000, height: 1000 }, 500, 500, true],
    ["the band above a wide picture", { width: 1000, height: 1000 }, { width: 2000, height: 1000 }, 500, 200, false],
    ["the band beside a tall picture", { width: 1000, height: 500 }, { width: 500, height: 1000 }, 900, 250, false],
    ["a picture whose size is not known yet", { width: 1000, height: 500 }, { width: 0, height: 0 }, 900, 250, true],
  ])("a click on %s", (_name, box, natural, x, y, inside) => {
    expect(onPaintedArea(box, natural, x, y)).toBe(inside);
  });

  it("takes focus on open, closes on Escape and gives focus back", async () => {
    const host = document.createElement("div");
    const opener = document.createElement("button");
    document.body.append(opener, host);
    opener.focus();
    const root = createRoot(host);
    const onClose = vi.fn();
    await act(async () => root.render(createElement(FullscreenViewer, { src: "data:image/png;base64,", onClose })));
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Close fullscreen view");
    expect(document.activeElement?.getAttribute("title")).toBe("Close (Esc)");
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => root.unmount());
    expect(document.activeElement).toBe(opener);
    host.remove();
    opener.remove();
  });
});

const image = (id: string, change: Partial<AssetReferenceImage> = {}): AssetReferenceImage => ({ id, assetVersionId: "v", projectId: "p1", status: "rendered", label: id, starred: false, locked: false, uploadedByUser: false, createdAt: "2026-01-01T00:00:00Z", backend: "cloud", ...change });

describe("reference tiles", () => {
  it.each([
    ["an unlocked image with a prompt", image("a", { promptUsed: "a fox" }), ["Copy prompt", false, "Lock", "Delete", false, undefined]],
    ["a locked image without a prompt", image("b", { locked: true }), ["Copy prompt", true, "Unlock", "Delete", true, "Unlock first"]],
  ])("the menu of %s", (_name, value, [copy, copyDisabled, lock, remove, deleteDisabled, deleteTitle]) => {
    const items = referenceMenuItems(value, { toggleLocked: () => undefined, delete: () => undefined });
    expect(items.map((item) => [item.label, item.disabled ?? false, item.separatorBefore ?? false])).toEqual([
      [copy, copyDisabled, false],
      [lock, false, true],
      [remove, deleteDisabled, true],
    ]);
    expect(items[2]?.title).toBe(deleteTitle);
    expect(items[2]?.danger).toBe(true);
  });

  // A failed render's text as its row keeps it, and the sentence its tile says: the one the
  // shot view shows for that failure.
  const FAILURES: Array<[string, string | null, string]> = [
    ["no text", null, "Generation failed"],
    ["an empty text", "", "Generation failed"],
    [
      "a raw server body",
      'the cloud render did not finish: Cloud image generation failed (HTTP 500): {"error":{"message":"Internal Server Error"}}',
      "A network request failed. Please check your connection and try again.",
    ],
    ["an internal prefix", "Internal error: the rendered picture cannot be read: not a known image format", "An unexpected error occurred. Please try again."],
    [
      "an instance it could not reach",
      "the ComfyUI render did not finish: Could not reach 10.0.0.5:8188: Connection refused",
      "Could not reach 10.0.0.5:8188. Make sure the server at that address is running and that the address in Settings is right, then try again.",
    ],
    ["a path", "the ComfyUI render did not finish: /home/ada/comfy/output/elara_00001_.png: Permission denied", "Something went wrong. Please try again."],
    ["an interrupted render", "the render was interrupted: the application ended before it finished", "the render was interrupted: the application ended before it finished"],
  ];
  const TILES: Array<[string, (image: AssetReferenceImage) => ReactElement]> = [
    ["the rail's tile", (failed) => createElement(ReferenceTile, { image: failed, src: null, selected: false, progressText: null, onSelect: () => {} })],
    ["the asset sheet's tile", (failed) => createElement(SheetTile, { image: failed, selected: false, progress: null, onSelect: () => {}, onStar: () => {}, onContextMenu: () => {} })],
  ];
  describe.each(TILES)("%s of a failed render", (_tile, tile) => {
    const view = renderHarness();
    it.each(FAILURES)("with %s says the user sentence", async (_case, errorMessage, sentence) => {
      await view.render(tile(image("bad", { status: "error", errorMessage })));
      expect(view.host.querySelector(".gen-error-text, .sb-ws-error")?.textContent).toBe(sentence);
    });
  });

  describe("in the rail", () => {
    const actions = { setMain: vi.fn(), toggleLocked: vi.fn(), delete: vi.fn() };
    const select = vi.fn();
    afterEach(() => {
      assetSheetBridge.publish(null);
      vi.clearAllMocks();
    });
    const view = renderHarness();
    beforeEach(async () => {
      assetSheetBridge.publish({
        displayName: "Elara",
        sheetLabel: "Reference sheet",
        versionNumber: 2,
        images: [image("main", { starred: true, seedUsed: 1234567 }), image("other", { createdAt: "2026-01-02T00:00:00Z", locked: true, uploadedByUser: true })],
        inFlightCount: 0,
        isLoading: false,
        imageSrc: () => null,
        progressText: null,
        select,
        selectedId: "other",
        actions,
      });
      await act(async () => view.root.render(createElement(CompositionsRail)));
    });
    const tiles = () => [...view.host.querySelectorAll(".gen-ref-tile")];

    it("marks, stars and seeds each tile, newest first", () => {
      expect(tiles().map((tile) => tile.classList.contains("gen-ref-tile--selected"))).toEqual([true, false]);
      expect(tiles()[0]?.textContent).toContain("Locked");
      expect(tiles()[0]?.textContent).toContain("Uploaded");
      expect(tiles()[1]?.querySelector(".gen-ref-star")?.getAttribute("title")).toBe("Main reference (input for next gen)");
      expect(tiles()[0]?.querySelector(".gen-ref-star")?.getAttribute("title")).toBe("Use as main reference");
      expect(tiles()[1]?.querySelector(".gen-rail-tile-seed")?.getAttribute("title")).toBe("seed 1234567");
      expect(tiles()[0]?.querySelector(".gen-rail-tile-seed")?.textContent).toBe("seed —");
    });

    it("makes another image the main reference without selecting it", async () => {
      await act(async () => tiles()[0]?.querySelector(".gen-ref-star")?.dispatchEvent(new MouseEvent("click", { bubbles: true })));
      expect(actions.setMain).toHaveBeenCalledWith("other");
      expect(select).not.toHaveBeenCalled();
    });

    it("a right-click selects and opens the menu; a locked image unlocks but cannot be deleted", async () => {
      await act(async () => tiles()[0]?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 5 })));
      expect(select).toHaveBeenCalledWith("other");
      const item = (label: string) => [...document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent === label);
      expect(item("Delete")?.disabled).toBe(true);
      await act(async () => item("Unlock")?.dispatchEvent(new MouseEvent("click", { bubbles: true })));
      expect(actions.toggleLocked).toHaveBeenCalledWith("other");
      expect(document.querySelector('[role="menu"]')).toBeNull();
    });
  });
});
