// Whether this machine's ComfyUI can render clips: probed on first use, again when the
// window regains focus (until it is capable) and on every ComfyUI settings change. One
// probe runs at a time; a change heard while one runs is probed again after it, and one
// heard while no view follows is probed when a view follows again. The state is announced
// only when it changes.
import { useEffect, useSyncExternalStore } from "react";
import { comfyGetSettings, comfyListInstalledModels, type Result } from "../../../bindings/commands";
import type { ComfyInstalledModels, ComfySettings } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { onComfySettingsChanged } from "../../comfy/comfy_settings_events";

export type VideoUnavailableReason = "comfy_off" | "unreachable" | "not_capable" | "flag_off";

export interface VideoCapabilityState {
  status: "unknown" | "probing" | "resolved";
  probing: boolean;
  capable: boolean;
  reason: VideoUnavailableReason | null;
  detail: string | null;
}

export interface VideoProbeDeps {
  getSettings: () => Promise<Result<ComfySettings>>;
  listInstalledModels: () => Promise<Result<ComfyInstalledModels>>;
}

const UNKNOWN: VideoCapabilityState = { status: "unknown", probing: false, capable: false, reason: null, detail: null };

export function videoReasonText(reason: VideoUnavailableReason, detail: string | null): string {
  switch (reason) {
    case "comfy_off":
      return "Video renders run on your ComfyUI — enable it in Settings → Models.";
    case "unreachable":
      return `Couldn't reach your ComfyUI to check for video support.${detail === null || detail === "" ? "" : ` ${detail}`}`;
    case "not_capable":
      return "Your ComfyUI can't render video yet — install the MiniMax H3 models and the MiniMaxH3ImageToVideo node, then reconnect.";
    case "flag_off":
      return "Video is not enabled in this build.";
  }
}

type Outcome = Pick<VideoCapabilityState, "capable" | "reason" | "detail">;

const unavailable = (reason: VideoUnavailableReason, detail: string | null = null): Outcome => ({ capable: false, reason, detail });

async function probe(deps: VideoProbeDeps): Promise<Outcome> {
  try {
    const settings = await deps.getSettings();
    if (settings.status === "error" || !settings.data.enabled || settings.data.baseUrl.trim() === "") return unavailable("comfy_off");
    const models = await deps.listInstalledModels();
    if (models.status === "error") return unavailable("unreachable", models.error);
    if (!models.data.ok) return unavailable("unreachable", models.data.error);
    return models.data.videoCapable === true ? { capable: true, reason: null, detail: null } : unavailable("not_capable");
  } catch (error) {
    return unavailable("unreachable", error instanceof Error ? error.message : String(error));
  }
}

export class VideoCapabilityService extends SnapshotStore<VideoCapabilityState> {
  readonly #deps: VideoProbeDeps;
  #running: Promise<void> | null = null;
  #again = false;
  #followers = 0;
  #missedChange = false;

  constructor(deps: VideoProbeDeps = { getSettings: comfyGetSettings, listInstalledModels: comfyListInstalledModels }) {
    super("VideoCapabilityService", () => UNKNOWN);
    this.#deps = deps;
    onComfySettingsChanged(() => this.#settingsChanged());
  }

  /** Probes unless a probe is running; callers at the same time share it. */
  probe(): Promise<void> {
    this.#running ??= (async () => {
      this.#set({ ...this.state, probing: true, status: this.state.status === "resolved" ? "resolved" : "probing" });
      let outcome = await probe(this.#deps);
      while (this.#again) {
        this.#again = false;
        outcome = await probe(this.#deps);
      }
      this.#running = null;
      this.#set({ status: "resolved", probing: false, ...outcome });
    })();
    return this.#running;
  }

  /** Follows focus and settings changes while a view needs the answer. */
  follow(target: Pick<Window, "addEventListener" | "removeEventListener"> = window): () => void {
    this.#followers += 1;
    if (this.state.status === "unknown" || this.#missedChange) {
      this.#missedChange = false;
      void this.probe();
    }
    const onFocus = () => {
      if (!this.state.capable) void this.probe();
    };
    target.addEventListener("focus", onFocus);
    return () => {
      target.removeEventListener("focus", onFocus);
      this.#followers -= 1;
    };
  }

  #settingsChanged(): void {
    if (this.#followers === 0) this.#missedChange = true;
    else if (this.#running !== null) this.#again = true;
    else void this.probe();
  }

  #set(next: VideoCapabilityState): void {
    const before = this.state;
    if (before.status === next.status && before.probing === next.probing && before.capable === next.capable && before.reason === next.reason && before.detail === next.detail) return;
    this.publish(next);
  }
}

export const videoCapability = new VideoCapabilityService();

export function useVideoCapability(service: VideoCapabilityService = videoCapability): VideoCapabilityState {
  useEffect(() => service.follow(), [service]);
  return useSyncExternalStore(service.subscribe, service.getSnapshot, service.getSnapshot);
}
