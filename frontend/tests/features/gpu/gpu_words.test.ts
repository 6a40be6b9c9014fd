import { describe, expect, it } from "vitest";
import type { RemotePoolInfo, RenderRefusalDetail } from "../../../src/bindings/types";
import {
  formatDuration,
  renderRefusalMessage,
  renderRefusalTitle,
  waitingLabel,
} from "../../../src/features/gpu/contention_messages";
import { codecBlockedByRam, codecRamMessage, deriveMemoryState, serviceLabel } from "../../../src/features/gpu/memory_state";
import {
  capabilityTierLabel,
  coordinatedBackendIsUnreachable,
  findRemoteBackend,
  formatLoadedModels,
  formatPoolVram,
  formatVram,
  keepWarmLabel,
  poolActivityLabel,
  poolIsDegraded,
  remoteStatusDotColor,
  remoteStatusLabel,
} from "../../../src/features/gpu/remote_pools";
import { backend, model, pool, renderRefusal, service, snapshot } from "./fixtures";

describe("formats of sizes and times", () => {
  it.each<[string, string, string]>([
    ["formatVram null", formatVram(null), "unknown"],
    ["formatVram 0 is a measured zero", formatVram(0), "0 MB"],
    ["formatVram just under a GB", formatVram(1023), "1023 MB"],
    ["formatVram from 1024 MB", formatVram(1024), "1.0 GB"],
    ["formatVram rounds to one decimal", formatVram(24576 + 51), "24.0 GB"],
    ["pool without readings", formatPoolVram({ vramTotalMb: null, vramFreeMb: null }), "VRAM unknown"],
    ["pool with both", formatPoolVram({ vramTotalMb: 24576, vramFreeMb: 512 }), "24.0 GB VRAM · 512 MB free"],
    ["pool with only the card size", formatPoolVram({ vramTotalMb: 24576, vramFreeMb: null }), "24.0 GB VRAM · free VRAM unknown"],
    ["pool with only the free reading", formatPoolVram({ vramTotalMb: null, vramFreeMb: 0 }), "0 MB free"],
    ["no models", formatLoadedModels(backend()), ""],
    [
      "models with and without sizes",
      formatLoadedModels(backend({ models: [model("llama3:8b", { sizeVramMb: 5120 }), model("phi3"), model("tiny", { sizeVramMb: 0 })] })),
      "loaded: llama3:8b (5.0 GB), phi3, tiny (0 MB)",
    ],
    ["keep-warm 59 s", keepWarmLabel({ keepWarmSecs: 59 }) ?? "null", "Keep-warm 59s left"],
    ["keep-warm 60 s", keepWarmLabel({ keepWarmSecs: 60 }) ?? "null", "Keep-warm 1m left"],
    ["keep-warm 61 s rounds up", keepWarmLabel({ keepWarmSecs: 61 }) ?? "null", "Keep-warm 2m left"],
    ["keep-warm closed", keepWarmLabel({ keepWarmSecs: 0 }) ?? "null", "null"],
    ["keep-warm absent", keepWarmLabel({ keepWarmSecs: null }) ?? "null", "null"],
    ["duration 0", formatDuration(0), "0s"],
    ["duration negative", formatDuration(-3), "0s"],
    ["duration rounded", formatDuration(44.6), "45s"],
    ["duration 59.6 rounds into a minute", formatDuration(59.6), "1m"],
    ["duration 120", formatDuration(120), "2m"],
    ["duration 125", formatDuration(125), "2m 5s"],
    ["codec message with RAM", codecRamMessage(8), "Voice cloning needs at least 12 GB of RAM (this computer has 8 GB)."],
    ["codec message without RAM", codecRamMessage(0), "Voice cloning needs at least 12 GB of RAM."],
    ["known service", serviceLabel("image_gen_flux"), "Image Generation"],
    ["MLX voice cloning", serviceLabel("tts_codec_mlx"), "Voice Cloning"],
    ["unknown service", serviceLabel("upscaler"), "upscaler"],
  ])("%s", (_case, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("labels of remote states", () => {
  it.each<[string, string, string]>([
    ["loaded", "Model loaded", "green"],
    ["idle", "Idle", "blue"],
    ["loading", "Waking up", "pulsing-yellow"],
    ["error", "Unreachable", "red"],
    ["unknown", "Status unknown", "grey"],
    ["sleeping", "Status unknown", "grey"],
  ])("status %s", (state, label, dot) => {
    expect(remoteStatusLabel({ state })).toBe(label);
    expect(remoteStatusDotColor({ state })).toBe(dot);
  });

  it.each<[string | null, string]>([
    ["full", "GPU coordination: full"],
    ["status_only", "GPU coordination: status only"],
    ["none", "GPU coordination: unavailable"],
    ["unknown", "GPU coordination: checking…"],
    [null, "GPU coordination: checking…"],
  ])("tier %s", (tier, label) => {
    expect(capabilityTierLabel(tier)).toBe(label);
  });

  it.each<[string, Partial<RemotePoolInfo>, string | null]>([
    ["rendering", { busy: "render" }, "Rendering"],
    ["streaming a reply", { busy: "chat_stream" }, "Chat active"],
    ["idle", { busy: null }, null],
    ["stale while rendering", { busy: "render", stale: true }, null],
  ])("activity when %s", (_case, fields, label) => {
    expect(poolActivityLabel(pool(fields))).toBe(label);
  });

  it.each<[string, Partial<RemotePoolInfo>, boolean]>([
    ["a fresh pool with a reachable backend", {}, false],
    ["a stale pool", { stale: true }, true],
    ["a pool without backends", { backends: [] }, true],
    ["every backend failing", { backends: [backend({ status: { state: "error", message: "refused" } }), backend({ kind: "comfy", status: { state: "error", message: "refused" } })] }, true],
    ["one of two backends failing", { backends: [backend({ status: { state: "error", message: "refused" } }), backend({ kind: "comfy", status: { state: "loaded" } })] }, false],
  ])("degraded: %s", (_case, fields, degraded) => {
    expect(poolIsDegraded(pool(fields))).toBe(degraded);
  });

  it.each<[string, string, string]>([
    ["chat_behind_render", "h:1", "Waiting for the GPU on h:1 (render in progress)"],
    ["render_behind_chat", "h:1", "Waiting for the chat reply on h:1 before rendering"],
    ["something_new", "h:1", "Waiting for the GPU on h:1"],
  ])("waiting %s", (waiting, poolHost, label) => {
    // A side the native side may add later still gets a sentence.
    expect(waitingLabel({ poolHost, waiting } as Parameters<typeof waitingLabel>[0])).toBe(label);
  });
});

describe("finding a coordinated backend", () => {
  const comfy = backend({ kind: "comfy", baseUrl: "http://10.0.0.5:8188", status: { state: "error", message: "timed out" } });
  const chat = backend({ baseUrl: "http://10.0.0.5:11434" });
  const pools = [pool({ hostKey: "a:1", backends: [chat] }), pool({ hostKey: "b:1", backends: [comfy, chat] })];

  it("takes the first pool holding exactly that address", () => {
    expect(findRemoteBackend(pools, "http://10.0.0.5:11434")?.pool.hostKey).toBe("a:1");
    expect(findRemoteBackend(pools, "http://10.0.0.5:8188")?.backend).toBe(comfy);
    expect(findRemoteBackend(pools, "http://10.0.0.5:11434/")).toBeNull();
    expect(findRemoteBackend(pools, null)).toBeNull();
    expect(findRemoteBackend(pools, "")).toBeNull();
  });

  it.each<[string, RemotePoolInfo[], string, boolean]>([
    ["a failing backend in a fresh reading", pools, "http://10.0.0.5:8188", true],
    ["a failing backend in a stale reading", [pool({ stale: true, backends: [comfy] })], "http://10.0.0.5:8188", false],
    ["a reachable backend", pools, "http://10.0.0.5:11434", false],
    ["an address no pool holds", pools, "http://elsewhere:8188", false],
  ])("unreachable: %s", (_case, given, baseUrl, unreachable) => {
    expect(coordinatedBackendIsUnreachable(given, baseUrl)).toBe(unreachable);
  });
});

describe("derived memory flags", () => {
  it("reads a constrained machine", () => {
    const state = deriveMemoryState(
      snapshot({
        ram_tier: "constrained",
        total_ram_gb: 8,
        services: [service("llm"), service("tts_codec", { allowed: false }), service("image_gen_flux", { allowed: false })],
      }),
    );
    expect(state).toMatchObject({
      isConstrained: true,
      canUseLlm: true,
      canUseCodec: false,
      canUseCodecMlx: false,
      canUseImageGen: false,
      canUseVoiceClone: false,
    });
    expect(codecBlockedByRam(state)).toBe(true);
  });

  it("counts a missing service as not allowed and missing numbers and pools as empty", () => {
    const raw = { ram_tier: "standard", services: [service("tts_codec_mlx")] } as unknown as Parameters<typeof deriveMemoryState>[0];
    const state = deriveMemoryState(raw);
    expect(state).toMatchObject({ canUseLlm: false, canUseVoiceClone: true, totalRamGb: 0, availableRamMb: 0, mlxCacheMb: 0, remotePools: [] });
  });

  it("does not block voice cloning before a tier is known", () => {
    expect(codecBlockedByRam(deriveMemoryState(null))).toBe(false);
  });
});

describe("render refusal words", () => {
  it.each<[string, RenderRefusalDetail, string, string]>([
    [
      "a chat reply in the way",
      { reason: "waiting_on_chat", waitedS: 125 },
      "A chat reply is still streaming on 10.0.0.5:8188",
      "Nothing was unloaded — a reply is never cut off to make room for a render. It waited 2m 5s. Keep waiting and the render is re-attempted as soon as the reply ends.",
    ],
    [
      "short of VRAM with something reclaimable",
      { reason: "insufficient_vram", freeMb: 2048, reclaimableMb: 3072, chatClaimsMb: null, neededMb: 8192, evicted: false },
      "Not enough free VRAM on 10.0.0.5:8188",
      "2.0 GB free (+3.0 GB reclaimable inside ComfyUI), 8.0 GB needed. Try Free GPU memory on the ComfyUI card in Settings → Models → Remote, or lower the headroom target.",
    ],
    [
      "short of VRAM after an eviction, with a measured zero chat claim",
      { reason: "insufficient_vram", freeMb: null, reclaimableMb: 512, chatClaimsMb: 0, neededMb: 900, evicted: true },
      "Not enough free VRAM on 10.0.0.5:8188",
      "unknown free (+0.5 GB reclaimable inside ComfyUI, 0.0 GB held by the chat endpoint), 900 MB needed. The chat model was already asked to unload, and the card is still short. Try Free GPU memory on the ComfyUI card in Settings → Models → Remote, or lower the headroom target.",
    ],
    [
      "short of VRAM with nothing else known",
      { reason: "insufficient_vram", freeMb: 700, reclaimableMb: null, chatClaimsMb: null, neededMb: 4096, evicted: false },
      "Not enough free VRAM on 10.0.0.5:8188",
      "700 MB free, 4.0 GB needed. Try Free GPU memory on the ComfyUI card in Settings → Models → Remote, or lower the headroom target.",
    ],
    [
      "the keep-warm window",
      { reason: "keep_warm", remainingS: 120 },
      "The chat model on 10.0.0.5:8188 was just loaded",
      "A coordinated eviction woke it moments ago, so it wasn't put straight back to sleep. Try again in 2m, or use Free GPU memory in Settings → Models → Remote — a button press bypasses the window.",
    ],
    [
      "a reason this interface does not know",
      { reason: "driver_reset" } as unknown as RenderRefusalDetail,
      "The render wasn't sent to 10.0.0.5:8188",
      "render refused by GPU coordination",
    ],
  ])("%s", (_case, detail, title, message) => {
    const refusal = renderRefusal(detail);
    expect(renderRefusalTitle(refusal)).toBe(title);
    expect(renderRefusalMessage(refusal)).toBe(message);
  });
});
