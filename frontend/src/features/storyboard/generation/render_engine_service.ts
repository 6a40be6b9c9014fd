// The render engine as the composers follow it: the saved ComfyUI settings, read on open,
// on window focus and on every settings change notice, and the pinned workflow's facts.
// Each read takes a sequence number, so an older read's answer never replaces a newer one.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { comfyGetSettings, comfyListWorkflows, comfySaveSettings, comfyWorkflowSpliceable } from "../../../bindings/commands";
import type { ComfySettings, ComfyWorkflowInfo } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { notifyComfySettingsChanged, onComfySettingsChanged } from "../../comfy/comfy_settings_events";
import { failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import {
  backendOf,
  badgeLabel,
  capabilitiesOf,
  pinnedQualityOf,
  qualityHint,
  type Capabilities,
  type GenerationKind,
  type PinnedQuality,
  type PromptMode,
  type RenderBackend,
} from "./render_engine";

const TAG = "[render-engine]";

export interface RenderEngineState {
  settings: ComfySettings | null;
  /** The pinned workflow's entry; null when none is pinned, it is missing or not read yet. */
  workflow: ComfyWorkflowInfo | null;
  spliceable: boolean | null;
  resolved: boolean;
}

const INITIAL: RenderEngineState = { settings: null, workflow: null, spliceable: null, resolved: false };

export class RenderEngineService extends SnapshotStore<RenderEngineState> {
  #sequence = 0;
  #disposed = false;
  readonly #stops: Array<() => void> = [];

  constructor() {
    super("RenderEngineService", () => INITIAL);
  }

  /** Starts following focus and settings changes, and reads the settings. */
  start(target: Pick<Window, "addEventListener" | "removeEventListener"> = window): void {
    const onFocus = () => void this.refresh();
    target.addEventListener("focus", onFocus);
    this.#stops.push(() => target.removeEventListener("focus", onFocus));
    this.#stops.push(onComfySettingsChanged(() => void this.refresh()));
    void this.refresh();
  }

  dispose(): void {
    this.#disposed = true;
    for (const stop of this.#stops.splice(0)) stop();
  }

  async refresh(): Promise<void> {
    const sequence = ++this.#sequence;
    const result = await comfyGetSettings();
    if (this.#stale(sequence)) return;
    if (result.status === "error") {
      console.warn(`${TAG} reading the settings failed:`, result.error);
      this.#set({ settings: null, workflow: null, spliceable: null, resolved: true });
      return;
    }
    await this.#adopt(result.data, sequence);
  }

  async setBackend(backend: RenderBackend): Promise<void> {
    const current = this.state.settings;
    if (current === null || backendOf(current) === backend) return;
    const sequence = ++this.#sequence;
    const fresh = await comfyGetSettings();
    if (fresh.status === "error") {
      ToastService.show(`Couldn't switch the render engine. ${failureMessage(fresh)}`);
      return;
    }
    const saved = await comfySaveSettings({ ...fresh.data, enabled: backend === "comfyui" });
    if (saved.status === "error") {
      ToastService.show(`Couldn't switch the render engine. ${failureMessage(saved)}`);
      return;
    }
    if (!this.#stale(sequence)) await this.#adopt(saved.data, sequence);
    // The other views that follow the settings (a shot's "Make video") hear it only from the notice.
    notifyComfySettingsChanged();
  }

  async #adopt(settings: ComfySettings, sequence: number): Promise<void> {
    const pinnedId = backendOf(settings) === "comfyui" ? settings.defaultWorkflowId : null;
    if (pinnedId === null || pinnedId === "") {
      this.#set({ settings, workflow: null, spliceable: null, resolved: true });
      return;
    }
    this.#set({ settings, workflow: this.state.workflow?.id === pinnedId ? this.state.workflow : null, spliceable: null, resolved: true });
    const workflows = await comfyListWorkflows();
    if (this.#stale(sequence)) return;
    const workflow = workflows.status === "ok" ? (workflows.data.find((entry) => entry.id === pinnedId) ?? null) : null;
    if (workflows.status === "error") console.warn(`${TAG} listing the workflows failed:`, workflows.error);
    this.#set({ ...this.state, workflow });
    let spliceable: boolean | null = null;
    try {
      spliceable = await comfyWorkflowSpliceable(pinnedId);
    } catch (error) {
      console.warn(`${TAG} asking whether the workflow takes compiled shots failed:`, error);
    }
    if (this.#stale(sequence)) return;
    this.#set({ ...this.state, spliceable });
  }

  #stale(sequence: number): boolean {
    return this.#disposed || sequence !== this.#sequence;
  }

  #set(state: RenderEngineState): void {
    this.publish(state);
  }
}

export interface RenderEngine {
  backend: RenderBackend;
  capabilities: Capabilities;
  badgeLabel: string;
  resolved: boolean;
  configured: boolean;
  needsAddress: boolean;
  qualityHint: string;
  pinnedQuality: PinnedQuality | null;
  /** The pinned workflow's name, or null. */
  workflowName: string | null;
  setBackend: (backend: RenderBackend) => Promise<void>;
  refresh: () => Promise<void>;
}

/** The engine a settings read describes, for a composer of this kind and mode. */
export function describeEngine(state: RenderEngineState, kind: GenerationKind, mode: PromptMode): Omit<RenderEngine, "setBackend" | "refresh"> {
  const { settings, workflow } = state;
  const backend = backendOf(settings);
  const pinnedId = backend === "comfyui" ? (settings?.defaultWorkflowId ?? null) : null;
  const pinnedQuality = settings !== null && workflow !== null && pinnedId !== null ? pinnedQualityOf(settings, workflow, state.spliceable) : null;
  return {
    backend,
    capabilities: capabilitiesOf(backend, kind, mode, pinnedQuality),
    badgeLabel: badgeLabel(backend, workflow?.name ?? null),
    resolved: state.resolved,
    configured: settings?.configured === true,
    needsAddress: settings !== null && settings.baseUrl.trim() === "",
    qualityHint: qualityHint(pinnedId !== null && pinnedId !== "", pinnedQuality?.steps ?? null),
    pinnedQuality,
    workflowName: workflow?.name ?? null,
  };
}

export function useRenderEngine(kind: GenerationKind, mode: PromptMode): RenderEngine {
  const [service] = useState(() => new RenderEngineService());
  useEffect(() => {
    service.start();
    return () => service.dispose();
  }, [service]);
  const state = useSyncExternalStore(service.subscribe, service.getSnapshot, service.getSnapshot);
  return useMemo(
    () => ({ ...describeEngine(state, kind, mode), setBackend: (backend: RenderBackend) => service.setBackend(backend), refresh: () => service.refresh() }),
    [state, kind, mode, service],
  );
}
