// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ModelProviderPublic, SaveModelProviderInput, UnloadResult } from "../../../src/bindings/types";
import { connectedText, EMPTY_FORM, formFor, isPlainRemote, saveInput, unloadMessage } from "../../../src/features/settings/model_endpoints";
import { ModelEndpointsPanel } from "../../../src/features/settings/model_endpoints_panel";
import { ConfirmService } from "../../../src/features/shell/confirm_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";

function provider(id: string, fields: Partial<ModelProviderPublic> = {}): ModelProviderPublic {
  return {
    id,
    kind: "vllm",
    label: `Server ${id}`,
    baseUrl: `http://10.0.0.${id.length}:8000/v1`,
    model: "qwen",
    hasApiKey: false,
    enabled: true,
    coordinationEnabled: false,
    managementBaseUrl: null,
    sharesGpuWithComfy: false,
    allowApiKeyOverPlainHttp: false,
    ...fields,
  };
}

function unload(fields: Partial<UnloadResult>): UnloadResult {
  return { ok: false, providerId: "a", refused: null, models: [], skipped: [], unloaded: 0, error: null, ...fields };
}

describe("endpoint rules", () => {
  it.each<[string, boolean]>([
    ["http://192.168.1.20:11434", true],
    ["http://gpu-box.lan:8000/v1", true],
    ["http://localhost:8000/v1", false],
    ["http://[::1]:8000", false],
    ["https://192.168.1.20:11434", false],
    ["not a url", false],
  ])("%s is plain and remote: %s", (url, plain) => {
    expect(isPlainRemote(url)).toBe(plain);
  });

  it.each<[string, boolean, boolean]>([
    ["http://gpu-box.lan:8000/v1", true, true],
    ["http://gpu-box.lan:8000/v1", false, false],
    // Only another machine over plain http needs the permission; elsewhere it is never saved.
    ["https://gpu-box.lan/v1", true, false],
    ["http://localhost:8000/v1", true, false],
  ])("the key over plain http to %s, ticked %s, is allowed: %s", (baseUrl, ticked, allowed) => {
    const form = { ...EMPTY_FORM, label: "Box", baseUrl, model: "m", apiKey: "sk", allowKeyOverPlainHttp: ticked };
    expect(saveInput(form).allowApiKeyOverPlainHttp).toBe(allowed);
  });

  it("an endpoint's stored permission comes back into its form", () => {
    expect(formFor(provider("a", { allowApiKeyOverPlainHttp: true })).allowKeyOverPlainHttp).toBe(true);
  });

  it.each<[string[], string]>([
    [["one"], "Connected — 1 model available: one"],
    [Array.from({ length: 10 }, (_, i) => `m${i}`), "Connected — 10 models available: m0, m1, m2, m3, m4, m5, m6, m7…"],
  ])("a test finding %j", (models, text) => {
    expect(connectedText(models)).toBe(text);
  });

  it.each<[Partial<UnloadResult>, string, string]>([
    [{ refused: "backend_busy" }, "warn", "The endpoint is handling a request right now — nothing was unloaded."],
    [{ error: "timeout" }, "error", "timeout"],
    [{ ok: true, models: [{ name: "a", unloaded: true, error: null }, { name: "b", unloaded: true, error: null }], unloaded: 2 }, "ok", "Unloaded a, b."],
    [{ models: [{ name: "a", unloaded: true, error: null }, { name: "b", unloaded: false, error: null }], unloaded: 1 }, "warn", "Unloaded 1 of 2 — b didn't confirm."],
    [{ models: [{ name: "a", unloaded: false, error: "HTTP 500" }] }, "error", "HTTP 500"],
    [{ models: [{ name: "a", unloaded: false, error: null }] }, "error", "The endpoint didn't confirm the unload."],
  ])("unload %j", (fields, tone, text) => {
    expect(unloadMessage(unload(fields))).toEqual({ tone, text });
  });
});

describe("ModelEndpointsPanel", () => {
  let fake: FakeIpc;
  let stored: ModelProviderPublic[];
  let saved: SaveModelProviderInput[];

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    fake = installFakeIpc();
    stored = [provider("a", { hasApiKey: true })];
    saved = [];
    fake
      .answer("list_model_providers", () => stored)
      .answer("memory_snapshot", () => {
        throw "command `memory_snapshot` failed unexpectedly";
      })
      .answer("save_model_provider", (args) => {
        saved.push(args.input as SaveModelProviderInput);
        return "a";
      });
  });

  afterEach(() => {
    setNativeChannel(undefined);
    vi.restoreAllMocks();
  });

  const view = renderHarness();

  async function show(): Promise<void> {
    await view.render(createElement(ModelEndpointsPanel));
  }

  const button = (label: string) => {
    const found = [...view.host.querySelectorAll("button")].find((element) => element.textContent === label || element.getAttribute("aria-label") === label);
    if (found === undefined) throw new Error(`no button ${label}`);
    return found;
  };
  const click = async (element: HTMLElement) => {
    await act(async () => {
      element.click();
      await settle();
    });
  };
  const menuItem = async (label: string) => {
    const item = [...document.querySelectorAll<HTMLElement>("[role=menuitem]")].find((element) => element.textContent?.includes(label));
    if (item === undefined) throw new Error(`no menu item ${label}`);
    await click(item);
  };
  async function choose(select: HTMLSelectElement, value: string): Promise<void> {
    await act(async () => {
      select.value = value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
  }

  it("lists an endpoint with its model, address and stored key", async () => {
    await show();
    expect(view.host.querySelector("[data-endpoint=a]")?.textContent).toContain("qwen · http://10.0.0.1:8000/v1 · key set");
  });

  it("editing with the key field left empty keeps the key; a kind without coordination saves it off", async () => {
    stored = [provider("a", { hasApiKey: true, coordinationEnabled: true, sharesGpuWithComfy: true })];
    fake.answer("gpu_probe_provider", () => ({ providerId: "a", tier: "full", version: "0.6", hostKey: "10.0.0.1", error: null }));
    await show();
    expect(view.host.textContent).toContain("GPU coordination: full · 0.6 · 10.0.0.1");
    await click(button("More actions for Server a"));
    await menuItem("Edit");
    expect(view.host.textContent).toContain("Coordinate GPU with ComfyUI");
    await choose(view.host.querySelector("select")!, "openai");
    expect(view.host.textContent).not.toContain("Coordinate GPU with ComfyUI");
    await click(button("Save"));
    expect(saved).toEqual([
      {
        id: "a",
        kind: "openai",
        label: "Server a",
        baseUrl: "http://10.0.0.1:8000/v1",
        model: "qwen",
        apiKey: null,
        enabled: true,
        coordinationEnabled: false,
        managementBaseUrl: "",
        sharesGpuWithComfy: false,
        allowApiKeyOverPlainHttp: false,
      },
    ]);
    expect(view.host.querySelector(".endpoint-form")).toBeNull();
  });

  it("the GPU switch saves the stored endpoint with coordination turned and reloads", async () => {
    await show();
    const lists = fake.callsOf("list_model_providers");
    await click(view.host.querySelector<HTMLElement>("[data-endpoint=a] [role=switch]")!);
    expect(saved[0]).toMatchObject({ id: "a", apiKey: null, coordinationEnabled: true, managementBaseUrl: "" });
    expect(fake.callsOf("list_model_providers")).toBe(lists + 1);
  });

  it("deletes after the confirmation that names the lost key", async () => {
    fake.answer("delete_model_provider", () => null);
    await show();
    await click(button("More actions for Server a"));
    await menuItem("Delete");
    const request = ConfirmService.current();
    expect(request?.message).toBe('Remove "Server a"? Its saved API key will be deleted and cannot be recovered.');
    stored = [];
    await act(async () => {
      ConfirmService.respond(request!.id, "confirm");
      await settle();
    });
    expect(fake.calls.find((call) => call.name === "delete_model_provider")?.args).toEqual({ id: "a" });
    expect(view.host.querySelector("[data-endpoint=a]")).toBeNull();
  });

  it("a failed list shows the command's text", async () => {
    fake.answer("list_model_providers", () => {
      throw "provider store locked";
    });
    await show();
    expect(view.host.querySelector("[role=alert]")?.textContent).toContain("provider store locked");
  });
});
