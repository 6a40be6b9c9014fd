// What the views read of a memory snapshot: the raw record plus the flags that say which
// local engine may run, and the equality that keeps the derived object stable while
// nothing a view shows has changed.
import type {
  MemorySnapshot,
  RamTier,
  RemoteBackendInfo,
  RemoteModelInfo,
  RemotePoolInfo,
  ServiceId,
  ServiceInfo,
} from "../../bindings/types";

/** The RAM that voice cloning needs. */
export const CODEC_MIN_RAM_GB = 12;

const SERVICE_LABELS = new Map<string, string>([
  ["llm", "AI Chat"],
  ["embedding", "Embedding"],
  ["tts_zarozav", "Text-to-Speech"],
  ["tts_codec", "Voice Cloning"],
  ["tts_codec_mlx", "Voice Cloning"],
  ["image_gen_flux", "Image Generation"],
  ["remote_chat", "Remote chat model"],
  ["remote_comfy", "Remote ComfyUI"],
]);

/** The name a message uses for a service; an id the table lacks is shown as it is. */
export function serviceLabel(id: string): string {
  return SERVICE_LABELS.get(id) ?? id;
}

export interface MemoryState {
  snapshot: MemorySnapshot | null;
  ramTier: RamTier | null;
  isConstrained: boolean;
  totalRamGb: number;
  availableRamMb: number;
  activeHeavy: ServiceId | null;
  services: ServiceInfo[];
  mlxActiveMb: number;
  mlxCacheMb: number;
  canUseLlm: boolean;
  canUseCodec: boolean;
  canUseCodecMlx: boolean;
  canUseImageGenFlux: boolean;
  canUseImageGen: boolean;
  canUseVoiceClone: boolean;
  remotePools: RemotePoolInfo[];
}

/**
 * The flags of a snapshot. The payload comes from the native side as it was sent, so a
 * missing list reads as empty and a missing number as 0; a service that is not listed is
 * not allowed.
 */
export function deriveMemoryState(snapshot: MemorySnapshot | null): MemoryState {
  const services = snapshot?.services ?? [];
  const allowed = (id: ServiceId) => services.some((service) => service.id === id && service.allowed);
  const codec = allowed("tts_codec");
  const codecMlx = allowed("tts_codec_mlx");
  const imageGen = allowed("image_gen_flux");
  return {
    snapshot,
    ramTier: snapshot?.ram_tier ?? null,
    isConstrained: snapshot?.ram_tier === "constrained",
    totalRamGb: snapshot?.total_ram_gb ?? 0,
    availableRamMb: snapshot?.available_ram_mb ?? 0,
    activeHeavy: snapshot?.active_heavy_service ?? null,
    services,
    mlxActiveMb: snapshot?.mlx_active_mb ?? 0,
    mlxCacheMb: snapshot?.mlx_cache_mb ?? 0,
    canUseLlm: allowed("llm"),
    canUseCodec: codec,
    canUseCodecMlx: codecMlx,
    canUseImageGenFlux: imageGen,
    canUseImageGen: imageGen,
    canUseVoiceClone: codec || codecMlx,
    remotePools: snapshot?.remote_pools ?? [],
  };
}

function sameList<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean): boolean {
  return a.length === b.length && a.every((item, index) => same(item, b[index] as T));
}

function sameService(a: ServiceInfo, b: ServiceInfo): boolean {
  return (
    a.id === b.id &&
    a.weight === b.weight &&
    a.allowed === b.allowed &&
    a.warned === b.warned &&
    a.lifecycle.state === b.lifecycle.state &&
    lifecycleMessage(a) === lifecycleMessage(b) &&
    a.budget.estimated_ram_mb === b.budget.estimated_ram_mb &&
    a.budget.min_system_ram_gb === b.budget.min_system_ram_gb &&
    a.budget.recommended_ram_gb === b.budget.recommended_ram_gb
  );
}

function lifecycleMessage(service: ServiceInfo): string | null {
  return service.lifecycle.state === "error" ? service.lifecycle.message : null;
}

function sameModel(a: RemoteModelInfo, b: RemoteModelInfo): boolean {
  return a.name === b.name && a.sizeVramMb === b.sizeVramMb && a.expiresAt === b.expiresAt && a.inFlight === b.inFlight;
}

function statusMessage(backend: RemoteBackendInfo): string | null {
  return backend.status.state === "error" ? backend.status.message : null;
}

function sameBackend(a: RemoteBackendInfo, b: RemoteBackendInfo): boolean {
  return (
    a.kind === b.kind &&
    a.label === b.label &&
    a.baseUrl === b.baseUrl &&
    a.status.state === b.status.state &&
    statusMessage(a) === statusMessage(b) &&
    a.tier === b.tier &&
    a.version === b.version &&
    a.measuredMb === b.measuredMb &&
    (a.torchVramTotalMb ?? null) === (b.torchVramTotalMb ?? null) &&
    a.error === b.error &&
    sameList(a.models, b.models, sameModel)
  );
}

function samePool(a: RemotePoolInfo, b: RemotePoolInfo): boolean {
  return (
    a.hostKey === b.hostKey &&
    a.label === b.label &&
    a.vramTotalMb === b.vramTotalMb &&
    a.vramFreeMb === b.vramFreeMb &&
    a.stale === b.stale &&
    a.ageSecs === b.ageSecs &&
    (a.busy ?? null) === (b.busy ?? null) &&
    (a.keepWarmSecs ?? null) === (b.keepWarmSecs ?? null) &&
    sameList(a.backends, b.backends, sameBackend)
  );
}

/** Field-by-field equality of two snapshots over everything the views can show. */
export function sameSnapshot(a: MemorySnapshot | null, b: MemorySnapshot | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.ram_tier === b.ram_tier &&
    a.total_ram_gb === b.total_ram_gb &&
    a.available_ram_mb === b.available_ram_mb &&
    a.active_heavy_service === b.active_heavy_service &&
    a.mlx_active_mb === b.mlx_active_mb &&
    a.mlx_cache_mb === b.mlx_cache_mb &&
    sameList(a.services ?? [], b.services ?? [], sameService) &&
    sameList(a.remote_pools ?? [], b.remote_pools ?? [], samePool)
  );
}

/** Voice cloning is ruled out by this machine's RAM (known only once a tier is). */
export function codecBlockedByRam(state: MemoryState): boolean {
  return state.ramTier !== null && !state.canUseVoiceClone;
}

export function codecRamMessage(gb: number): string {
  const machine = gb > 0 ? ` (this computer has ${gb} GB)` : "";
  return `Voice cloning needs at least ${CODEC_MIN_RAM_GB} GB of RAM${machine}.`;
}
