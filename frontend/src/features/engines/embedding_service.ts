import { probeDownload, probeStatus } from "../../bindings/commands";
import { listen } from "../../ipc/native_channel";
import { downloadPct, readEngineStatus, type EngineStatus } from "./engine_status";
import { SnapshotService } from "../../ipc/snapshot_service";

export interface EmbeddingSnapshot {
  status: EngineStatus;
  isReady: boolean;
  isLoading: boolean;
  isDownloading: boolean;
  downloadPct: number | null;
  error: string | null;
}

export class EmbeddingService extends SnapshotService<EmbeddingSnapshot> {
  #status: EngineStatus = { status: "idle" };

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
    };
  }

  protected async start(): Promise<void> {
    await this.keep(listen("probe:status", (payload) => this.#store(readEngineStatus(payload))));
    const initial = await probeStatus().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (initial.status === "ok") this.#store(readEngineStatus(initial.data));
    else console.error("[embedding-service] Failed to get initial status:", initial.error);
    this.changed();
  }

  async download(): Promise<void> {
    const result = await probeDownload();
    if (result.status === "error") console.error("[embedding-service] download failed:", result.error);
  }

  #store(status: EngineStatus): void {
    this.#status = status;
    this.changed();
  }
}

export const embeddingService = new EmbeddingService();
