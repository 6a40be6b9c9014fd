// The shell's updater facility as the update service uses it.
import { invoke } from "../../ipc/native_channel";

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
  /** The update on offer, or null when this version is current; rejects with the updater's text. */
  check(target: string | null): Promise<PendingUpdate | null>;
  downloadAndInstall(update: PendingUpdate, onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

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
    return asPendingUpdate(await invoke("plugin:updater|check", target === null ? {} : { target }));
  },
  async downloadAndInstall(update, onEvent) {
    onEvent({ event: "Started", contentLength: null });
    await invoke("plugin:updater|download_and_install", { version: update.version });
    onEvent({ event: "Finished" });
  },
  async restart() {
    await invoke("plugin:process|restart", {});
  },
};
