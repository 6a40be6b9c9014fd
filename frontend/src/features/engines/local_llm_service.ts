import { logitDelete, logitDownload, logitStatus, logitSuggest } from "../../bindings/commands";
import { listen } from "../../ipc/native_channel";
import { downloadPct, failedStatus, readEngineStatus, type EngineStatus } from "./engine_status";
import { SnapshotService } from "../../ipc/snapshot_service";

export interface LocalLlmSnapshot {
  llmStatus: EngineStatus;
  isReady: boolean;
  isLoading: boolean;
  downloadPct: number | null;
}

/** Asked before a suggestion: may the language model take the machine now? */
export type SendCheck = (service: "llm") => Promise<boolean>;

export class LocalLlmService extends SnapshotService<LocalLlmSnapshot> {
  #status: EngineStatus = { status: "idle" };
  #sendCheck: SendCheck = async () => true;

  constructor() {
    super("local-llm-service");
  }

  /** The memory service installs its send check here. */
  setSendCheck(check: SendCheck): void {
    this.#sendCheck = check;
  }

  protected derive(): LocalLlmSnapshot {
    const s = this.#status.status;
    return {
      llmStatus: this.#status,
      isReady: s === "ready" || s === "downloaded",
      isLoading: s === "checking" || s === "downloading" || s === "loading",
      downloadPct: downloadPct(this.#status),
    };
  }

  protected async start(): Promise<void> {
    await this.keep(listen("logit:status", (payload) => this.#store(readEngineStatus(payload))));
    const initial = await logitStatus().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (initial.status === "ok") {
      this.#store(readEngineStatus(initial.data));
    } else {
      console.error("[local-llm-service] Failed to get initial status:", initial.error);
    }
  }

  async download(): Promise<void> {
    const result = await logitDownload();
    if (result.status === "error") {
      console.error("[local-llm-service] download failed:", result.error);
      this.#store(failedStatus(result));
    }
  }

  /** Removes the model files; the status that follows arrives as "logit:status" events. */
  async deleteModel(): Promise<void> {
    const result = await logitDelete();
    if (result.status === "error") console.error("[local-llm-service] delete failed:", result.error);
  }

  async suggest(context: string, projectId: string | null, writingStyle: string | null): Promise<string | null> {
    if (!this.getSnapshot().isReady) return null;
    if (!(await this.#sendCheck("llm"))) return null;
    const result = await logitSuggest(context, projectId, writingStyle);
    if (result.status === "error") {
      console.warn("[local-llm-service] suggest failed:", result.error);
      return null;
    }
    return result.data;
  }

  #store(status: EngineStatus): void {
    this.#status = status;
    this.changed();
  }
}

export const localLlmService = new LocalLlmService();
