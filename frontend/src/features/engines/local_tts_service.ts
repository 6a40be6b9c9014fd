import {
  codecCheckModels,
  codecDeleteModels,
  codecDownloadModels,
  codecGenerate,
  zarozavDelete,
  zarozavDownload,
  zarozavStatus,
} from "../../bindings/commands";
import { thrownFailure } from "../../ipc/command_failure";
import { listen } from "../../ipc/native_channel";
import { failedStatus, parseEngineStatus, readEngineStatus, sanitiseStatus, type EngineStatus } from "./engine_status";
import { SnapshotService } from "../../ipc/snapshot_service";

/** Fine-tuned voices run only on the other platform's voice-cloning variant. */
export const FINE_TUNED_NEEDS_MLX = "Fine-tuned voices require macOS (MLX backend).";

export interface FineTunedVoice {
  id: string;
  label: string;
}

export interface LocalTtsSnapshot {
  zarozav: EngineStatus;
  voiceClone: EngineStatus;
  voiceCloneVariant: "codec" | "codec_mlx";
  fineTunedVoices: FineTunedVoice[];
  voiceDownloads: Record<string, number>;
  isReady: boolean;
  readyCount: number;
  isDownloading: boolean;
  vcGenerating: boolean;
  error: string | null;
}

export interface VoiceCloneRequest {
  text: string;
  refAudioPath?: string | null;
  outputPath: string;
  maxTokens?: number | null;
  voiceId?: string | null;
}

export class LocalTtsService extends SnapshotService<LocalTtsSnapshot> {
  #zarozav: EngineStatus = { status: "idle" };
  #zarozavReady = false;
  #voiceClone: EngineStatus = { status: "idle" };
  #voiceCloneReady = false;
  #vcGenerating = false;
  #fineTuned: FineTunedVoice[] = [];
  #voiceDownloads: Record<string, number> = {};

  constructor() {
    super("local-tts-service");
  }

  protected derive(): LocalTtsSnapshot {
    const errorOf = (s: EngineStatus) => (s.status === "error" ? s.message : null);
    return {
      zarozav: this.#zarozav,
      voiceClone: this.#voiceClone,
      voiceCloneVariant: "codec",
      fineTunedVoices: [...this.#fineTuned],
      voiceDownloads: { ...this.#voiceDownloads },
      isReady: this.#zarozavReady && this.#voiceCloneReady,
      readyCount: Number(this.#zarozavReady) + Number(this.#voiceCloneReady),
      isDownloading: this.#zarozav.status === "downloading" || this.#voiceClone.status === "downloading",
      vcGenerating: this.#vcGenerating,
      error: errorOf(this.#zarozav) ?? errorOf(this.#voiceClone),
    };
  }

  // The voice-cloning engine of macOS builds is not part of a Linux build, so the
  // platform flag does not change which commands run here.
  protected async start(): Promise<void> {
    await this.keep(
      listen("zarozav:status", (payload) => {
        this.#zarozav = readEngineStatus(payload);
        this.#zarozavReady = this.#zarozav.status === "ready";
        this.changed();
      }),
    );
    await this.keep(listen("codec:status", (payload) => this.#onVoiceCloneStatus(parseEngineStatus(payload))));
    const zarozav = await zarozavStatus().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (zarozav.status === "ok") {
      this.#zarozav = readEngineStatus(zarozav.data);
      this.#zarozavReady = this.#zarozav.status === "ready";
    } else {
      console.error("[local-tts-service] Failed to get initial Zarozav status:", zarozav.error);
    }
    const models = await codecCheckModels().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
    if (models.status === "ok") {
      if (models.data) this.#markVoiceCloneReady();
    } else {
      console.error("[local-tts-service] Failed to check voice clone models:", models.error);
    }
    this.changed();
  }

  async downloadZarozav(): Promise<void> {
    if (this.#zarozav.status === "downloading") return;
    const result = await zarozavDownload();
    if (result.status === "error") {
      this.#zarozav = failedStatus(result);
      this.#zarozavReady = false;
      this.changed();
    }
  }

  /** Removes the first engine's model files; the status that follows arrives as "zarozav:status" events. */
  async deleteZarozav(): Promise<void> {
    const result = await zarozavDelete();
    if (result.status === "error") console.error("[local-tts-service] Zarozav delete failed:", result.error);
  }

  async downloadVoiceClone(): Promise<void> {
    if (this.#voiceClone.status === "downloading") return;
    const result = await codecDownloadModels();
    if (result.status === "error") this.#voiceClone = failedStatus(result);
    else this.#markVoiceCloneReady();
    this.changed();
  }

  async deleteVoiceClone(): Promise<void> {
    const result = await codecDeleteModels();
    if (result.status === "error") {
      this.#voiceClone = failedStatus(result);
    } else {
      this.#voiceCloneReady = false;
      this.#voiceClone = { status: "idle" };
      this.#fineTuned = [];
    }
    this.changed();
  }

  async generateVoiceClone(request: VoiceCloneRequest): Promise<string> {
    if (request.voiceId !== undefined && request.voiceId !== null) {
      throw new Error(FINE_TUNED_NEEDS_MLX);
    }
    if (request.refAudioPath === undefined || request.refAudioPath === null || request.refAudioPath === "") {
      throw new Error("Voice cloning requires reference audio on this platform.");
    }
    const result = await codecGenerate(request.text, request.refAudioPath, request.outputPath, request.maxTokens ?? null);
    if (result.status === "error") throw thrownFailure(result);
    return result.data;
  }

  isVoiceDownloading(name: string): boolean {
    return name in this.#voiceDownloads;
  }

  getVoiceDownloadPct(name: string): number | null {
    return this.#voiceDownloads[name] ?? null;
  }

  #onVoiceCloneStatus(status: EngineStatus): void {
    this.#vcGenerating = status.status === "generating";
    if (status.status === "generating" || status.status === "idle" || status.status === "ready") {
      this.#markVoiceCloneReady();
    } else {
      this.#voiceClone = sanitiseStatus(status);
    }
    this.changed();
  }

  #markVoiceCloneReady(): void {
    this.#voiceClone = { status: "ready" };
    this.#voiceCloneReady = true;
  }
}

export const localTtsService = new LocalTtsService();
