// The shell's updater facility as the update service uses it.
import { restartProcess } from "../../ipc/facilities";
import { invokeFacility } from "../../ipc/facility_table";
import { listenToNamedByPage } from "../../ipc/native_channel";

export interface PendingUpdate {
  version: string;
  notes: string | null;
  date: string | null;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: "Started"; contentLength: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

export interface Updater {
  /** The update on offer, or null when this version is current; rejects with the updater's failure (a CommandError when it has a kind). */
  check(target: string | null): Promise<PendingUpdate | null>;
  downloadAndInstall(update: PendingUpdate, onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

/** A progress event as the shell sends it; null for anything else. */
export function asDownloadEvent(payload: unknown): DownloadEvent | null {
  if (typeof payload !== "object" || payload === null) return null;
  const record = payload as Record<string, unknown>;
  const isSize = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;
  switch (record.event) {
    case "Started":
      return { event: "Started", contentLength: isSize(record.contentLength) ? record.contentLength : null };
    case "Progress":
      return isSize(record.chunkLength) ? { event: "Progress", chunkLength: record.chunkLength } : null;
    case "Finished":
      return { event: "Finished" };
    default:
      return null;
  }
}

// Each install listens on an event name of its own, so a late event of an earlier one is not counted.
let installs = 0;

function asPendingUpdate(value: unknown): PendingUpdate | null {
  if (typeof value !== "object" || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.version !== "string") return null;
  return {
    version: record.version,
    notes: typeof record.body === "string" ? record.body : null,
    date: typeof record.date === "string" ? record.date : null,
    rawJson: record.rawJson ?? null,
  };
}

export const shellUpdater: Updater = {
  async check(target) {
    return asPendingUpdate(await invokeFacility("plugin:updater|check", target === null ? {} : { target }));
  },
  async downloadAndInstall(update, onEvent) {
    installs += 1;
    const progressEvent = `updater:progress-${installs}`;
    const unlisten = await listenToNamedByPage(progressEvent, (payload) => {
      const event = asDownloadEvent(payload);
      if (event !== null) onEvent(event);
    });
    try {
      await invokeFacility("plugin:updater|download_and_install", { version: update.version, progressEvent });
    } finally {
      unlisten();
    }
  },
  restart: restartProcess,
};
