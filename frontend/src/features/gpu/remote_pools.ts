// Words and readings of the remote GPU hosts, for the pool panel and for any view that
// asks whether a coordinated backend can be reached.
import type { RemoteBackendInfo, RemotePoolInfo } from "../../bindings/types";

/** Whole MB with one decimal of GB from 1024 MB up. */
export function formatVram(mb: number | null | undefined): string {
  if (mb === null || mb === undefined) return "unknown";
  return mb >= 1024 ? gigabytes(mb) : `${mb} MB`;
}

/** MB as GB with one decimal, whatever the size. */
export function gigabytes(mb: number): string {
  return `${(mb / 1024).toFixed(1)} GB`;
}

export function formatPoolVram(pool: Pick<RemotePoolInfo, "vramTotalMb" | "vramFreeMb">): string {
  const total = pool.vramTotalMb ?? null;
  const free = pool.vramFreeMb ?? null;
  if (total === null && free === null) return "VRAM unknown";
  const parts: string[] = [];
  if (total !== null) parts.push(`${formatVram(total)} VRAM`);
  parts.push(free !== null ? `${formatVram(free)} free` : "free VRAM unknown");
  return parts.join(" · ");
}

export function formatLoadedModels(backend: Pick<RemoteBackendInfo, "models">): string {
  if (backend.models.length === 0) return "";
  const names = backend.models.map((model) =>
    model.sizeVramMb === null || model.sizeVramMb === undefined ? model.name : `${model.name} (${formatVram(model.sizeVramMb)})`,
  );
  return `loaded: ${names.join(", ")}`;
}

interface StatusLike {
  state: string;
}

export function remoteStatusLabel(status: StatusLike | null | undefined): string {
  switch (status?.state) {
    case "loaded":
      return "Model loaded";
    case "idle":
      return "Idle";
    case "loading":
      return "Waking up";
    case "error":
      return "Unreachable";
    default:
      return "Status unknown";
  }
}

export type DotColor = "green" | "blue" | "pulsing-yellow" | "red" | "grey";

export function remoteStatusDotColor(status: StatusLike | null | undefined): DotColor {
  switch (status?.state) {
    case "loaded":
      return "green";
    case "idle":
      return "blue";
    case "loading":
      return "pulsing-yellow";
    case "error":
      return "red";
    default:
      return "grey";
  }
}

export function capabilityTierLabel(tier: string | null | undefined): string {
  switch (tier) {
    case "full":
      return "GPU coordination: full";
    case "status_only":
      return "GPU coordination: status only";
    case "none":
      return "GPU coordination: unavailable";
    default:
      return "GPU coordination: checking…";
  }
}

/** What this application has in flight on the host; a stale reading says nothing. */
export function poolActivityLabel(pool: Pick<RemotePoolInfo, "stale" | "busy">): string | null {
  if (pool.stale) return null;
  if (pool.busy === "render") return "Rendering";
  if (pool.busy === "chat_stream") return "Chat active";
  return null;
}

export function keepWarmLabel(pool: Pick<RemotePoolInfo, "keepWarmSecs">): string | null {
  const seconds = pool.keepWarmSecs ?? null;
  if (seconds === null || seconds <= 0) return null;
  return seconds < 60 ? `Keep-warm ${seconds}s left` : `Keep-warm ${Math.ceil(seconds / 60)}m left`;
}

export function poolIsDegraded(pool: Pick<RemotePoolInfo, "stale" | "backends">): boolean {
  return pool.stale || pool.backends.length === 0 || pool.backends.every((backend) => backend.status.state === "error");
}

export interface FoundBackend {
  pool: RemotePoolInfo;
  backend: RemoteBackendInfo;
}

/** The first pool holding a backend with exactly this base address. */
export function findRemoteBackend(pools: readonly RemotePoolInfo[], baseUrl: string | null | undefined): FoundBackend | null {
  if (baseUrl === null || baseUrl === undefined || baseUrl === "") return null;
  for (const pool of pools) {
    const backend = pool.backends.find((candidate) => candidate.baseUrl === baseUrl);
    if (backend !== undefined) return { pool, backend };
  }
  return null;
}

/** A fresh reading says the coordinated backend at this address failed its last poll. */
export function coordinatedBackendIsUnreachable(pools: readonly RemotePoolInfo[], baseUrl: string | null | undefined): boolean {
  const found = findRemoteBackend(pools, baseUrl);
  return found !== null && !found.pool.stale && found.backend.status.state === "error";
}
