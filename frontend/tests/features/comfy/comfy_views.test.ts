// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ComfyRemoteWorkflowState, ComfyWorkflowInfo, FigcountStatus } from "../../../src/bindings/types";
import { ComfyUiSettingsPanel } from "../../../src/features/comfy/comfy_settings_panel";
import { FigureCountCard } from "../../../src/features/comfy/figure_count_card";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { typeInto } from "../../support/user_actions";
import { settings, workflow } from "./fixtures";

const FIGCOUNT_FAILED = "command `figcount_status` failed unexpectedly";

let fake: FakeIpc;

beforeEach(() => {
  console.error = vi.fn();
  fake = installFakeIpc();
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

const show = (element: () => React.ReactElement) => view.render(element());

const texts = (selector: string, within: ParentNode = view.host) => [...within.querySelectorAll(selector)].map((element) => element.textContent ?? "");

const buttons = (within: ParentNode) => [...within.querySelectorAll("button")].filter((button) => button.getAttribute("role") !== "switch");

function row(id: string): HTMLElement {
  const found = view.host.querySelector<HTMLElement>(`[data-workflow="${id}"]`);
  if (found === null) throw new Error(`no row ${id}`);
  return found;
}

function library(flows: ComfyWorkflowInfo[], states: Record<string, ComfyRemoteWorkflowState> | null): void {
  fake
    .answer("comfy_get_settings", () => settings())
    .answer("comfy_list_workflows", () => flows)
    .answer("comfy_gpu_status", () => {
      throw "command `comfy_gpu_status` failed unexpectedly";
    })
    .answer("comfy_workflow_push_status", () =>
      states === null
        ? { ok: false, error: "unreachable", entries: [] }
        : { ok: true, error: null, entries: Object.entries(states).map(([workflowId, state]) => ({ workflowId, state })) },
    );
}

describe("ComfyUiSettingsPanel", () => {
  const flows = [
    workflow("absent"),
    workflow("stale"),
    workflow("current"),
    workflow("builtin:flux2", { builtin: true, name: "FLUX.2 starter" }),
  ];

  it("offers to load or update a workflow from its push state, and deletion for imports only", async () => {
    library(flows, { absent: "absent", stale: "stale", current: "current", "builtin:flux2": "absent" });
    await show(() => createElement(ComfyUiSettingsPanel));
    expect(buttons(row("absent")).map((button) => button.textContent)).toEqual(["Load to ComfyUI", "Delete"]);
    expect(buttons(row("stale")).map((button) => button.textContent)).toEqual(["Update in ComfyUI", "Delete"]);
    expect(buttons(row("current")).map((button) => button.textContent)).toEqual(["Delete"]);
    expect(texts(".comfy-tag", row("current"))).toEqual(["In ComfyUI"]);
    expect(buttons(row("builtin:flux2")).map((button) => button.textContent)).toEqual(["Load to ComfyUI"]);
    // The GPU status line says why there is no reading rather than failing the panel.
    expect(view.host.textContent).toContain("command `comfy_gpu_status` failed unexpectedly");
    expect(texts("summary")).toEqual(["GPU coordination off", "Workflows 4 · Auto"]);
  });

  it("hides the push affordances when the instance's states are unknown", async () => {
    library(flows, null);
    await show(() => createElement(ComfyUiSettingsPanel));
    expect(buttons(row("absent")).map((button) => button.textContent)).toEqual(["Delete"]);
    expect(buttons(row("builtin:flux2"))).toEqual([]);
  });

  it("refuses steps out of bounds for a model it does not recognise", async () => {
    const unknown = workflow("odd", { name: "Odd", profile: { family: "other", draftSteps: null, finalSteps: null, verified: false } });
    library([unknown, workflow("known")], {});
    await show(() => createElement(ComfyUiSettingsPanel));
    expect(row("known").querySelector(".comfy-steps")).toBeNull();
    const draft = row("odd").querySelector<HTMLInputElement>('input[aria-label="Draft steps for Odd"]');
    if (draft === null) throw new Error("no step editor");
    const set = () => buttons(row("odd")).find((button) => button.textContent === "Set");
    expect(set()?.disabled).toBe(true);
    await typeInto(draft, "60");
    expect(texts(".comfy-line--error", row("odd"))).toEqual(["Steps must be between 1 and 50."]);
    expect(set()?.disabled).toBe(true);
    await typeInto(draft, "12");
    expect(texts(".comfy-line--error", row("odd"))).toEqual([]);
    fake.answer("comfy_save_settings", (args) => args.settings);
    await act(async () => {
      set()?.click();
      await settle();
    });
    const saved = fake.calls.find((call) => call.name === "comfy_save_settings")?.args.settings as { workflowOverrides: unknown };
    expect(saved.workflowOverrides).toEqual({ odd: { draftSteps: 12, finalSteps: null } });
    expect(texts(".comfy-workflow__steps", row("odd"))).toEqual(["Draft 12"]);
  });
});

describe("FigureCountCard", () => {
  const status = (fields: Partial<FigcountStatus> = {}): FigcountStatus => ({
    installed: false,
    enabled: false,
    path: "/data/models/figcount",
    bytesTotal: 0,
    unavailableReason: null,
    ...fields,
  });

  it("shows a status it cannot read as the command's text", async () => {
    fake.answer("figcount_status", () => {
      throw FIGCOUNT_FAILED;
    });
    await show(() => createElement(FigureCountCard));
    expect(texts('[role="alert"]')).toEqual([FIGCOUNT_FAILED]);
    expect(view.host.querySelector("button")).toBeNull();
  });

  it("says why a build without the detectors' digests offers no download", async () => {
    const reason =
      "The figure-count check is not available in this build: it was built without the detector models' sizes and digests, so a download of them could not be verified.";
    fake.answer("figcount_status", () => status({ unavailableReason: reason }));
    await show(() => createElement(FigureCountCard));
    expect(texts(".comfy-muted")).toEqual([reason]);
    expect(view.host.querySelector("button")).toBeNull();
    expect(view.host.textContent).not.toContain("{");
  });

  it("switches the check of installed models", async () => {
    fake.answer("figcount_status", () => status({ installed: true, bytesTotal: 351_600_000 }));
    fake.answer("figcount_set_enabled", (args) => status({ installed: true, enabled: args.enabled as boolean, bytesTotal: 351_600_000 }));
    await show(() => createElement(FigureCountCard));
    expect(view.host.textContent).toContain("Models installed (352 MB)");
    const toggle = view.host.querySelector<HTMLButtonElement>('[role="switch"]');
    await act(async () => {
      toggle?.click();
      await settle();
    });
    expect(fake.calls.find((call) => call.name === "figcount_set_enabled")?.args).toEqual({ enabled: true });
    expect(toggle?.getAttribute("aria-checked")).toBe("true");
  });

  it("follows a download and offers a retry after a failure", async () => {
    let finish: (value: unknown) => void = () => {};
    fake.answer("figcount_status", () => status());
    fake.answer("figcount_download_models", () => new Promise((_resolve, reject) => (finish = reject)));
    await show(() => createElement(FigureCountCard));
    expect(view.host.textContent).toContain("to the app data folder (/data/models/figcount). Requires being signed in.");
    await act(async () => {
      buttons(view.host).find((button) => button.textContent === "Download models (~350 MB)")?.click();
      await settle();
    });
    await act(async () => {
      fake.send("figcount-download-progress", { file: "detector.onnx", fileIndex: 1, fileCount: 2, downloadedBytes: 1, totalBytes: 3, percent: 33.4 });
    });
    expect(view.host.textContent).toContain("Downloading detector.onnx (1 of 2) — 33%");
    expect(view.host.querySelector('[role="progressbar"]')?.getAttribute("aria-valuenow")).toBe("33");
    await act(async () => {
      finish("Not authenticated — cannot download model");
      await settle();
    });
    expect(texts('[role="alert"]')).toEqual(["Not authenticated — cannot download model"]);
    expect(buttons(view.host).map((button) => button.textContent)).toEqual(["Retry download"]);
    expect(view.host.textContent).not.toContain("Downloading detector.onnx");
  });
});
