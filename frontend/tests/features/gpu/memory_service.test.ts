import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemorySnapshot, ModelProviderPublic, ServiceId } from "../../../src/bindings/types";
import { MemoryService } from "../../../src/features/gpu/memory_service";
import { deriveMemoryState } from "../../../src/features/gpu/memory_state";
import { sendGate } from "../../../src/features/gpu/send_gate";
import { ToastService } from "../../../src/features/shell/toast_service";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { backend, model, pool, service, snapshot } from "./fixtures";

const FAILED = "command `memory_snapshot` failed unexpectedly";

let fake: FakeIpc;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  fake = installFakeIpc();
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

async function started(initial: MemorySnapshot): Promise<MemoryService> {
  fake.answer("memory_snapshot", () => initial);
  const memory = new MemoryService();
  await memory.init();
  return memory;
}

function withPool(): MemorySnapshot {
  return snapshot({
    remote_pools: [pool({ busy: "render", keepWarmSecs: 30, backends: [backend({ models: [model("llama3", { sizeVramMb: 5000, expiresAt: "2025-01-01T00:00:00Z", inFlight: 0 })] })] })],
  });
}

describe("MemoryService snapshot", () => {
  it("keeps the derived object while an event repeats the same snapshot", async () => {
    const memory = await started(withPool());
    const first = memory.getSnapshot();
    const changes = vi.fn();
    memory.subscribe(changes);
    fake.send("memory:snapshot", structuredClone(withPool()));
    expect(memory.getSnapshot()).toBe(first);
    expect(changes).not.toHaveBeenCalled();
  });

  it.each<[string, (s: MemorySnapshot) => void]>([
    ["available RAM", (s) => (s.available_ram_mb -= 1)],
    ["a lifecycle state", (s) => (s.services[0]!.lifecycle = { state: "active" })],
    ["an error message", (s) => (s.services[0]!.lifecycle = { state: "error", message: "other" })],
    ["a budget number", (s) => (s.services[1]!.budget.recommended_ram_gb = 24)],
    ["a pool's age", (s) => (s.remote_pools![0]!.ageSecs += 5)],
    ["the keep-warm window", (s) => (s.remote_pools![0]!.keepWarmSecs = null)],
    ["a backend status", (s) => (s.remote_pools![0]!.backends[0]!.status = { state: "loaded" })],
    ["a model's expiry", (s) => (s.remote_pools![0]!.backends[0]!.models[0]!.expiresAt = null)],
    ["a model's in-flight count", (s) => (s.remote_pools![0]!.backends[0]!.models[0]!.inFlight = 1)],
    ["a model more", (s) => s.remote_pools![0]!.backends[0]!.models.push(model("phi3"))],
  ])("gives a new derived object when %s changes", async (_case, change) => {
    const before = withPool();
    before.services[0]!.lifecycle = { state: "error", message: "one" };
    const memory = await started(before);
    const first = memory.getSnapshot();
    const next = structuredClone(before);
    change(next);
    fake.send("memory:snapshot", next);
    expect(memory.getSnapshot()).not.toBe(first);
    expect(memory.getSnapshot().snapshot).toEqual(next);
  });

  it("reads the snapshot again when a service changes, and the last answer to arrive wins", async () => {
    const memory = await started(snapshot({ available_ram_mb: 1000 }));
    fake.answer("memory_snapshot", () => snapshot({ available_ram_mb: 2000 }));
    fake.send("memory:service-changed", { id: "llm" });
    fake.send("memory:snapshot", snapshot({ available_ram_mb: 3000 }));
    expect(memory.getSnapshot().availableRamMb).toBe(3000);
    await settle();
    expect(memory.getSnapshot().availableRamMb).toBe(2000);
  });

  it.each<[string, string]>([
    ["a failed command", FAILED],
    ["a failing read", "I/O error: /proc/meminfo unreadable"],
  ])("keeps the last good snapshot after %s and only logs", async (_case, error) => {
    const shown = vi.fn();
    ToastService.on("show", shown);
    const memory = await started(snapshot({ total_ram_gb: 16 }));
    const good = memory.getSnapshot();
    fake.answer("memory_snapshot", () => {
      throw error;
    });
    fake.send("memory:service-changed", { id: "llm" });
    await settle();
    expect(memory.getSnapshot()).toBe(good);
    expect(errors).toHaveBeenCalledWith("[memory-service] snapshot refetch failed:", error);
    expect(shown).not.toHaveBeenCalled();
  });

  it("logs a failed first read and starts with no snapshot", async () => {
    fake.answer("memory_snapshot", () => {
      throw FAILED;
    });
    const memory = new MemoryService();
    await memory.init();
    expect(memory.getSnapshot()).toMatchObject({ snapshot: null, ramTier: null, canUseLlm: false, remotePools: [] });
    expect(errors).toHaveBeenCalledWith("[memory-service] initial snapshot fetch failed:", FAILED);
  });

  it("unloads a service by id and logs a failure", async () => {
    const memory = await started(snapshot());
    fake.answer("memory_unload_service", () => {
      throw "Service busy";
    });
    await memory.unloadService("image_gen_flux");
    expect(fake.calls.at(-1)).toEqual({ name: "memory_unload_service", args: { id: "image_gen_flux" } });
    expect(errors).toHaveBeenCalledWith("[memory] unload failed:", "Service busy");
  });
});

describe("send gate", () => {
  const provider: Pick<ModelProviderPublic, "baseUrl"> = { baseUrl: "http://10.0.0.5:11434" };
  const rendering = (fields: Parameters<typeof pool>[0] = {}) => snapshot({ remote_pools: [pool({ busy: "render", ...fields })] });
  const holding = (id: ServiceId, state: "active" | "ready") =>
    snapshot({ active_heavy_service: id, services: [service("llm"), service(id, { lifecycle: { state } })] });
  const renderWarning =
    "An image is rendering on 10.0.0.5:8188 and the chat model isn't loaded there — this message may have to wait.";

  it.each<[string, MemorySnapshot, ServiceId, Pick<ModelProviderPublic, "baseUrl"> | null, boolean, string | null]>([
    ["another heavy service at work", holding("image_gen_flux", "active"), "llm", null, false, "Image Generation is running — please wait"],
    ["an unlabelled heavy service at work", holding("remote_comfy", "active"), "llm", null, false, "Remote ComfyUI is running — please wait"],
    ["the same service at work", holding("llm", "active"), "llm", null, true, null],
    ["another heavy service loaded but idle", holding("image_gen_flux", "ready"), "llm", null, true, null],
    ["a remote render without the chat model resident", rendering(), "llm", provider, true, renderWarning],
    ["a remote render with the chat model loaded", rendering({ backends: [backend({ status: { state: "loaded" } })] }), "llm", provider, true, null],
    ["a stale reading of a render", rendering({ stale: true }), "llm", provider, true, null],
    ["a remote host streaming chat", snapshot({ remote_pools: [pool({ busy: "chat_stream" })] }), "llm", provider, true, null],
    ["a provider on another host", rendering(), "llm", { baseUrl: "http://other:11434" }, true, null],
    ["no remote pools", snapshot(), "llm", provider, true, null],
  ])("%s", (_case, raw, id, given, allow, toast) => {
    expect(sendGate(deriveMemoryState(raw), id, given)).toEqual({ allow, toast });
  });

  it("shows the toast and refuses through the service", async () => {
    const shown = vi.fn();
    ToastService.on("show", shown);
    const memory = await started(holding("image_gen_flux", "active"));
    expect(memory.checkBeforeSend("llm")).toBe(false);
    expect(shown).toHaveBeenCalledWith(expect.objectContaining({ message: "Image Generation is running — please wait", duration: 4000 }));
  });
});
