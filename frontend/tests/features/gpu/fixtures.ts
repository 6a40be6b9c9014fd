// Small builders of memory records: each test states only the fields it is about.
import type {
  MemorySnapshot,
  RemoteBackendInfo,
  RemoteModelInfo,
  RemotePoolInfo,
  RenderRefusalDetail,
  RenderRefusalInfo,
  ServiceId,
  ServiceInfo,
} from "../../../src/bindings/types";

export function service(id: ServiceId, fields: Partial<ServiceInfo> = {}): ServiceInfo {
  return {
    id,
    weight: "heavy",
    lifecycle: { state: "unloaded" },
    budget: { estimated_ram_mb: 4096, min_system_ram_gb: 8, recommended_ram_gb: 16 },
    allowed: true,
    warned: false,
    ...fields,
  };
}

export function model(name: string, fields: Partial<RemoteModelInfo> = {}): RemoteModelInfo {
  return { name, sizeVramMb: null, wakeVramMb: null, state: null, expiresAt: null, inFlight: null, ...fields };
}

export function backend(fields: Partial<RemoteBackendInfo> = {}): RemoteBackendInfo {
  return {
    kind: "ollama_dialect",
    label: "Studio box",
    baseUrl: "http://10.0.0.5:11434",
    status: { state: "idle" },
    tier: "full",
    version: null,
    measuredMb: null,
    torchVramTotalMb: null,
    models: [],
    error: null,
    ...fields,
  };
}

export function pool(fields: Partial<RemotePoolInfo> = {}): RemotePoolInfo {
  return {
    hostKey: "10.0.0.5:8188",
    label: "10.0.0.5",
    backends: [backend()],
    vramTotalMb: 24576,
    vramFreeMb: 8192,
    stale: false,
    ageSecs: 3,
    busy: null,
    keepWarmSecs: null,
    ...fields,
  };
}

const ALL_SERVICES: ServiceId[] = ["llm", "embedding", "tts_zarozav", "tts_codec", "tts_codec_mlx", "image_gen_flux"];

export function snapshot(fields: Partial<MemorySnapshot> = {}): MemorySnapshot {
  return {
    ram_tier: "performance",
    total_ram_gb: 32,
    available_ram_mb: 20480,
    active_heavy_service: null,
    services: ALL_SERVICES.map((id) => service(id)),
    mlx_active_mb: 0,
    mlx_cache_mb: 0,
    remote_pools: [],
    ...fields,
  };
}

export function renderRefusal(detail: RenderRefusalDetail, fields: Partial<RenderRefusalInfo> = {}): RenderRefusalInfo {
  return {
    poolHost: "10.0.0.5:8188",
    detail,
    message: "render refused by GPU coordination",
    retryable: detail.reason === "waiting_on_chat",
    shotId: "s1",
    assetVersionId: null,
    generationId: null,
    kind: null,
    ...fields,
  };
}
