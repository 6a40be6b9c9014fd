// What the panel says about an instance: the connection test, the GPU status, freeing
// its memory and the free-VRAM headroom.
import type { ComfyConnectionInfo, ComfyGpuInfo, ComfySettings, FreeResult } from "../../bindings/types";
import { formatVram } from "../gpu/remote_pools";
import { failureSentence } from "../shell/error_sentences";

export const DEFAULT_HEADROOM_MB = 32 * 1024;
const ALLOCATOR_SHOWN_FROM_MB = 1024;

export type Tone = "ok" | "warn" | "error";

export interface ToneLine {
  tone: Tone;
  text: string;
}

const given = (text: string | null | undefined): text is string => text !== null && text !== undefined && text !== "";

const known = (mb: number | null | undefined): mb is number => mb !== null && mb !== undefined;

/**
 * The connection test's line, naming the address it tested (the native side's failures name it
 * themselves). A failure with a kind (an address nothing answers at) is worded by its kind and
 * record, as the still and clip toasts word it; the native side's other failures are sentences
 * of its own.
 */
export function connectionLine(address: string, info: ComfyConnectionInfo): string {
  if (!info.ok && given(info.error) && info.errorKind !== null) {
    return failureSentence({ error: info.error, kind: info.errorKind, record: info.errorRecord ?? undefined });
  }
  if (!info.ok) return given(info.error) ? info.error : `Couldn't reach ${address}.`;
  const parts = [given(info.version) ? `ComfyUI ${info.version} at ${address}` : `Connected to ${address}`];
  if (given(info.deviceName)) parts.push(info.deviceName);
  if (known(info.vramTotalMb)) parts.push(`${formatVram(info.vramTotalMb)} VRAM`);
  if (known(info.vramFreeMb)) parts.push(`${formatVram(info.vramFreeMb)} free`);
  return parts.join(" · ");
}

/** The GPU status as read, or the text of a failed read. */
export type GpuReading = { ok: true; info: ComfyGpuInfo } | { ok: false; error: string };

// What the GPU line says when the reading of a fresh install's default address fails: the
// user never set an instance up, so the transport's words would only alarm them.
const NOT_SET_UP = "No ComfyUI address is configured.";

/** The GPU status line; `configured` is the settings' own (false until the user first saved them). */
export function gpuStatusLine(reading: GpuReading, configured: boolean | undefined): string {
  const failed = !reading.ok || !reading.info.ok;
  if (failed && configured === false) return NOT_SET_UP;
  if (!reading.ok) return given(reading.error) ? reading.error : "Couldn't read GPU status.";
  const info = reading.info;
  if (!info.ok) return given(info.error) ? info.error : "Couldn't read GPU status.";
  const parts: string[] = [];
  if (given(info.deviceName)) parts.push(info.deviceName);
  if (known(info.vramTotalMb)) parts.push(`${formatVram(info.vramTotalMb)} VRAM`);
  parts.push(known(info.vramFreeMb) ? `${formatVram(info.vramFreeMb)} free` : "free VRAM unknown");
  if (known(info.torchVramTotalMb) && info.torchVramTotalMb >= ALLOCATOR_SHOWN_FROM_MB) {
    parts.push(`${formatVram(info.torchVramTotalMb)} held by ComfyUI's allocator`);
  }
  if (info.devices.length > 1) parts.push(`${info.devices.length} devices`);
  return parts.join(" · ");
}

/** "GPU pool: …" when coordination is on and the status names the host. */
export function gpuPoolLine(reading: GpuReading | null): string | null {
  if (reading === null || !reading.ok || !given(reading.info.hostKey)) return null;
  return `GPU pool: ${reading.info.hostKey} · wants ${formatVram(reading.info.minFreeBeforeRenderMb)} free before a render`;
}

/** The outcome of "Free GPU memory": the record, or the text of a failed command. */
export function freeResultLine(outcome: { ok: true; result: FreeResult } | { ok: false; error: string }): ToneLine {
  if (!outcome.ok) return { tone: "error", text: given(outcome.error) ? outcome.error : "Couldn't free GPU memory." };
  const result = outcome.result;
  switch (result.refused) {
    case "not_configured":
      return { tone: "warn", text: "No ComfyUI address is configured, so there's nothing to free." };
    case "queue_busy":
      return {
        tone: "warn",
        text: "ComfyUI has work in flight — nothing was unloaded. Freeing memory affects the whole instance, including renders started elsewhere.",
      };
    case "queue_unknown":
      return { tone: "warn", text: "Couldn't check whether ComfyUI is busy, so nothing was unloaded." };
    case null:
      break;
    default:
      return { tone: "warn", text: "Nothing was unloaded." };
  }
  if (!result.ok) return { tone: "error", text: given(result.error) ? result.error : "Couldn't free GPU memory." };
  if (result.freed) {
    return {
      tone: "ok",
      text: `Freed GPU memory — ${formatVram(result.vramFreeBeforeMb)} free before, ${formatVram(result.vramFreeAfterMb)} now.`,
    };
  }
  return { tone: "warn", text: given(result.error) ? result.error : "ComfyUI accepted the request; the release wasn't confirmed." };
}

/** The headroom as the field shows it: GB, whole when whole, else one decimal; empty when unset. */
export function headroomText(mb: number | null | undefined): string {
  if (mb === null || mb === undefined || mb === 0) return "";
  const gb = mb / 1024;
  return Number.isInteger(gb) ? String(gb) : gb.toFixed(1);
}

/** What leaving the headroom field means: a value in MB (null for unset), or going back to the saved one. */
export type HeadroomEntry = { kind: "value"; mb: number | null } | { kind: "restore" };

export function parseHeadroom(text: string): HeadroomEntry {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "value", mb: null };
  const gb = Number(trimmed);
  if (!Number.isFinite(gb) || gb < 0) return { kind: "restore" };
  return { kind: "value", mb: gb === 0 ? null : Math.round(gb * 1024) };
}

/** The summary of the collapsed GPU coordination section. */
export function coordinationSummary(settings: Pick<ComfySettings, "coordinateGpu" | "minFreeBeforeRenderMb">): string {
  if (settings.coordinateGpu !== true) return "off";
  return `on · ${formatVram(settings.minFreeBeforeRenderMb || DEFAULT_HEADROOM_MB)} headroom`;
}
