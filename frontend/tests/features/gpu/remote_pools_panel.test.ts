// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RemotePoolInfo } from "../../../src/bindings/types";
import { memoryService } from "../../../src/features/gpu/memory_service";
import { RemotePoolsPanel } from "../../../src/features/gpu/remote_pools_panel";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { backend, model, pool, snapshot } from "./fixtures";

let fake: FakeIpc;

beforeEach(async () => {
  fake = installFakeIpc().answer("memory_snapshot", () => snapshot());
  await memoryService.init();
});

afterEach(() => {
  memoryService.destroy();
  setNativeChannel(undefined);
  vi.useRealTimers();
});

const view = renderHarness();

function show(pools: RemotePoolInfo[]): void {
  act(() => {
    fake.send("memory:snapshot", snapshot({ remote_pools: pools }));
    view.root.render(createElement(RemotePoolsPanel));
  });
}

function texts(selector: string, within: ParentNode = view.host): string[] {
  return [...within.querySelectorAll(selector)].map((element) => element.textContent ?? "");
}

describe("RemotePoolsPanel", () => {
  it("shows nothing without remote pools", () => {
    show([]);
    expect(view.host.innerHTML).toBe("");
  });

  it("shows a card per view.host with its readings, chips and backends", () => {
    show([
      pool({
        hostKey: "10.0.0.5:8188",
        label: "Render box",
        busy: "render",
        keepWarmSecs: 61,
        backends: [
          backend({ kind: "comfy", label: "ComfyUI", baseUrl: "http://10.0.0.5:8188", status: { state: "loaded" }, tier: "full", version: "0.3.10" }),
          backend({ label: "Ollama", models: [model("llama3:8b", { sizeVramMb: 5120 })], status: { state: "loading" }, tier: "status_only" }),
        ],
      }),
      pool({ hostKey: "10.0.0.9:11434", label: "Old laptop", stale: true, ageSecs: 42, busy: "render", backends: [backend({ status: { state: "unknown" }, tier: "unknown" })] }),
    ]);
    expect(texts(".gpu-pools__heading")).toEqual(["Remote GPUs"]);
    const [fresh, stale] = [...view.host.querySelectorAll<HTMLElement>(".gpu-pool")];
    if (fresh === undefined || stale === undefined) throw new Error("two cards expected");

    expect(fresh.classList.contains("gpu-pool--degraded")).toBe(false);
    expect(texts(".gpu-pool__head", fresh)).toEqual(["Render box24.0 GB VRAM · 8.0 GB free"]);
    expect(texts(".gpu-pool__host", fresh)).toEqual(["10.0.0.5:8188"]);
    expect(texts(".gpu-chip", fresh)).toEqual(["Rendering", "Keep-warm 2m left"]);
    expect(texts(".gpu-pool__stale", fresh)).toEqual([]);
    expect(texts(".gpu-backend__head", fresh)).toEqual(["ComfyUIModel loaded", "OllamaWaking up"]);
    expect([...fresh.querySelectorAll(".gpu-dot")].map((dot) => dot.className)).toEqual([
      "gpu-dot gpu-dot--green",
      "gpu-dot gpu-dot--pulsing-yellow",
    ]);
    expect(texts(".gpu-backend__detail", fresh)).toEqual([
      "GPU coordination: full · 0.3.10",
      "loaded: llama3:8b (5.0 GB)",
      "GPU coordination: status only",
    ]);

    expect(stale.classList.contains("gpu-pool--degraded")).toBe(true);
    expect(texts(".gpu-chip", stale)).toEqual([]);
    expect(texts(".gpu-pool__stale", stale)).toEqual(["Last seen 42s ago — status unknown until the next check."]);
    expect(texts(".gpu-backend__head", stale)).toEqual(["Studio boxStatus unknown"]);
  });

  it("explains the keep-warm chip on hover", () => {
    vi.useFakeTimers();
    show([pool({ keepWarmSecs: 30 })]);
    expect(view.host.querySelector("[role=tooltip]")).toBeNull();
    act(() => {
      view.host.querySelector(".gpu-chip")?.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
      vi.runAllTimers();
    });
    expect(view.host.querySelector("[role=tooltip]")?.textContent).toBe(
      "After an automatic eviction, the app won't evict the other side for a few minutes — sleeping one model to wake the other on every alternation is pure thrash.",
    );
  });
});
