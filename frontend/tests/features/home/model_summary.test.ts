import { describe, expect, it } from "vitest";
import type { ComfySettings, ModelProviderPublic, ProviderKind } from "../../../src/bindings/types";
import type { EngineStatus } from "../../../src/features/engines/engine_status";
import {
  bannerView,
  LOCAL_MODELS,
  needsDownload,
  statusRows,
  trackerShouldReset,
  type LocalModel,
} from "../../../src/features/home/model_summary";

type S = EngineStatus["status"];

// Statuses in the order llm, embedding, zarozav, voiceClone.
function models(...statuses: S[]): LocalModel[] {
  return LOCAL_MODELS.map((model, index) => ({ ...model, status: statuses[index] ?? "idle", pct: null, failure: null }));
}

function provider(kind: ProviderKind, label: string, enabled = true): ModelProviderPublic {
  return {
    id: label,
    kind,
    label,
    baseUrl: "http://127.0.0.1:1",
    model: "m",
    hasApiKey: false,
    enabled,
    coordinationEnabled: null,
    managementBaseUrl: null,
    sharesGpuWithComfy: null,
    allowApiKeyOverPlainHttp: false,
  };
}

const comfy = (enabled: boolean, baseUrl: string): ComfySettings => ({
  enabled,
  baseUrl,
  defaultWorkflowId: null,
  defaultVideoWorkflowId: null,
  minFreeBeforeRenderMb: null,
});

describe("the Local row", () => {
  it.each<[S[], string, string]>([
    [["ready", "ready", "ready", "ready"], "4 of 4", "ok"],
    [["downloaded", "ready", "ready", "ready"], "4 of 4", "ok"],
    [["ready", "idle", "ready", "idle"], "2 of 4", "neutral"],
    [["ready", "downloading", "idle", "idle"], "1 of 4", "warning"],
    [["error", "downloading", "idle", "idle"], "0 of 4", "error"],
  ])("%j", (statuses, detail, dot) => {
    expect(statusRows(models(...statuses), [], null, false)[0]).toEqual({ label: "Local", detail, dot });
  });
});

describe("the Remote and API rows", () => {
  const local = models("idle", "idle", "idle", "idle");
  it.each<[string, ModelProviderPublic[], ComfySettings | null, boolean, unknown[]]>([
    ["nothing set up", [provider("vllm", "Off", false)], comfy(true, "  "), false, []],
    ["one endpoint", [provider("ollama", "Desk Ollama")], null, false, [{ label: "Remote", detail: "Desk Ollama", dot: "ok" }]],
    ["ComfyUI alone", [], comfy(true, "http://gpu:8188"), false, [{ label: "Remote", detail: "ComfyUI", dot: "ok" }]],
    [
      "two with a pool down",
      [provider("openai_compatible", "Lab")],
      comfy(true, "http://gpu:8188"),
      true,
      [{ label: "Remote", detail: "2 endpoints", dot: "warning" }],
    ],
    ["one API", [provider("anthropic", "Claude")], null, false, [{ label: "API", detail: "Claude", dot: null }]],
    [
      "two APIs and a disabled one",
      [provider("openai", "A"), provider("anthropic", "B"), provider("openai", "C", false)],
      null,
      false,
      [{ label: "API", detail: "2 providers", dot: null }],
    ],
  ])("%s", (_name, providers, settings, poolDown, rows) => {
    expect(statusRows(local, providers, settings, poolDown).slice(1)).toEqual(rows);
  });
});

describe("the set-up banner", () => {
  it("stays away when dismissed", () => {
    expect(bannerView(models("idle", "idle", "idle", "idle"), true, false)).toEqual({ kind: "hidden" });
  });

  it("congratulates once every model is installed", () => {
    const view = bannerView(models("ready", "ready", "ready", "ready"), false, false);
    expect(view).toMatchObject({ kind: "complete", totalGb: "13.1" });
  });

  it.each<[S[], boolean, object]>([
    [
      ["idle", "idle", "idle", "idle"],
      false,
      { label: "Finish setup", missingLine: "4 of 4 models still need to be installed (13.1 GB).", downloading: false, sumGb: "13.1" },
    ],
    [
      ["ready", "downloading", "idle", "ready"],
      false,
      { label: "Downloading models", missingLine: "2 of 4 models still need to be installed (4.1 GB).", downloading: true },
    ],
    [["ready", "idle", "ready", "ready"], true, { label: "Finish setup", downloading: true, sumGb: "4.0" }],
  ])("offers the missing models of %j", (statuses, started, expected) => {
    const view = bannerView(models(...statuses), false, started);
    expect(view).toMatchObject({ kind: "setup", ...expected });
  });

  it.each<[S, S, boolean, boolean]>([
    ["idle", "idle", true, true],
    ["downloaded", "downloaded", false, true],
    ["ready", "ready", false, false],
    ["error", "loading", true, true],
  ])("llm %s and embedding %s need a download: %s, %s", (llm, embedding, llmNeeds, embeddingNeeds) => {
    const [first, second] = models(llm, embedding);
    expect([needsDownload(first!), needsDownload(second!)]).toEqual([llmNeeds, embeddingNeeds]);
  });

  it.each<[S[], boolean]>([
    [["idle", "idle", "idle", "idle"], true],
    [["ready", "ready", "ready", "ready"], true],
    [["ready", "idle", "idle", "idle"], false],
    [["downloading", "idle", "idle", "idle"], false],
  ])("the tracker starts over for %j: %s", (statuses, reset) => {
    expect(trackerShouldReset(models(...statuses))).toBe(reset);
  });
});
