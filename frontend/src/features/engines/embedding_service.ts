import { probeDownload, probeStatus } from "../../bindings/commands";
import { listen } from "../../ipc/native_channel";
import { downloadPct, isNotBuilt, parseEngineStatus, sanitiseStatus, type EngineStatus } from "./engine_status";
import { SnapshotService } from "./service_base";

export interface EmbeddingSnapshot {
  status: EngineStatus;
  isReady: boolean;
  isLoading: boolean;
  isDownloading: boolean;
  downloadPct: number | null;
  error: string | null;
  /** The engine is not part of this build: nothing to download or run. */
  absent: boolean;
}

export class EmbeddingService extends SnapshotService<EmbeddingSnapshot> {
  #status: EngineStatus = { status: "idle" };
  #absent = false;

  constructor() {
    super("embedding-service");
  }

  protected derive(): EmbeddingSnapshot {
    const s = this.#status;
    return {
      status: s,
      isReady: s.status === "ready" || s.status === "downloaded",
      isLoading: s.status === "loading" || s.status === "checking",
      isDownloading: s.status === "downloading",
      downloadPct: downloadPct(s),
      error: s.status === "error" ? s.message : null,
      absent: this.#absent,
    };
  }

  protected async start(): Promise<void> {
    await this.keep(listen<unknown>("probe:status", (payload) => this.#store(parseEngineStatus(payload))));
    const initial = await probeStatus().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (initial.status === "ok") this.#store(parseEngineStatus(initial.data));
    else if (isNotBuilt(initial.error)) this.#absent = true;
    else console.error("[embedding-service] Failed to get initial status:", initial.error);
    this.changed();
  }

  async download(): Promise<void> {
    const result = await probeDownload();
    if (result.status === "error") console.error("[embedding-service] download failed:", result.error);
  }

  #store(status: EngineStatus): void {
    this.#status = sanitiseStatus(status);
    this.changed();
  }
}

export const embeddingService = new EmbeddingService();
