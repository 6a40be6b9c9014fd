// The still renders of one shot: the list from the native side, a placeholder while a
// render runs, the latest progress of this shot's stills and figure-count notices. A still
// an agent renders (or removes) shows once the bridge announces the change of the shots.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { deleteShotGeneration, generateShotImage, listShotGenerations } from "../../../bindings/commands";
import type { EventName, EventPayloads } from "../../../bindings/events";
import type { ComfyProgress, ComfyQuality, StoryboardShotGeneration } from "../../../bindings/types";
import { followAgentChanges } from "../../../ipc/agent_changes";
import { CoalescedRefresh } from "../../../ipc/coalesced_refresh";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { listen, type Unlisten } from "../../../ipc/native_channel";
import { gpuContentionService, type CommandFailure, type RenderFailureOutcome } from "../../gpu/gpu_contention_service";
import { errorText, failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { storyboardShots } from "../shots_service";
import { GAVE_UP, renderUntilAccepted } from "./refused_render";
import { isTerminalStage } from "./render_progress";

const TAG = "[ShotGenerations]";
export const PENDING_PREFIX = "pending-";

export interface ShotGenerateParams {
  prompt: string;
  width?: number | null;
  height?: number | null;
  seed?: number | null;
  quality?: ComfyQuality | null;
  promptkit?: boolean | null;
}

export interface ShotGenerationsState {
  generations: readonly StoryboardShotGeneration[];
  isLoading: boolean;
  progress: ComfyProgress | null;
}

export interface ShotGenerationsDeps {
  now: () => number;
  resolveRenderFailure: (failure: CommandFailure) => Promise<RenderFailureOutcome>;
  /** The full-image address of a rendered row. */
  imageSrc: (generation: StoryboardShotGeneration) => Promise<string | null>;
}

const DEFAULT_DEPS: ShotGenerationsDeps = {
  now: () => Date.now(),
  resolveRenderFailure: (failure) => gpuContentionService.resolveRenderFailure(failure),
  imageSrc: (generation) => storyboardShots.getGenerationImageSrc(generation),
};

export class ShotGenerations extends SnapshotStore<ShotGenerationsState> {
  readonly #deps: ShotGenerationsDeps;
  #disposed = false;
  #loadSequence = 0;
  readonly #unlisten: Unlisten[] = [];
  readonly #agentReloads = new CoalescedRefresh(() => this.reload());

  constructor(
    readonly projectId: string,
    readonly shotId: string,
    deps: Partial<ShotGenerationsDeps> = {},
  ) {
    super("ShotGenerations", () => ({ generations: [], isLoading: false, progress: null }));
    this.#deps = { ...DEFAULT_DEPS, ...deps };
  }

  get inFlightCount(): number {
    return this.state.generations.filter((row) => row.status === "generating").length;
  }

  start(): void {
    this.#follow("comfy-progress", (progress) => {
      if (progress.shotId !== this.shotId || progress.kind === "video") return;
      this.#set({ progress: isTerminalStage(progress.stage) ? null : progress });
    });
    this.#follow("figcount-gate-notice", (notice) => {
      if (notice.shotId === this.shotId) ToastService.show(notice.message);
    });
    this.#unlisten.push(followAgentChanges({ projectId: this.projectId, domains: ["shots"] }, "ShotGenerations", () => void this.#agentReloads.request()));
    void this.reload();
  }

  dispose(): void {
    this.#disposed = true;
    for (const off of this.#unlisten.splice(0)) off();
  }

  async reload(): Promise<void> {
    const sequence = ++this.#loadSequence;
    this.#set({ isLoading: true });
    const result = await listShotGenerations(this.projectId, this.shotId);
    if (this.#disposed || sequence !== this.#loadSequence) return;
    if (result.status === "error") {
      ToastService.show(`Couldn't load generations. ${failureMessage(result)}`);
      this.#set({ isLoading: false });
      return;
    }
    // A render of this view still on its way keeps its placeholder.
    const pending = this.state.generations.filter((row) => row.id.startsWith(PENDING_PREFIX));
    this.#set({ isLoading: false, generations: [...pending, ...newestFirst(result.data)] });
  }

  /** Resolves with the returned row, or null when the render did not happen. */
  async generate(params: ShotGenerateParams, onFailure: (error: string) => void = () => {}): Promise<StoryboardShotGeneration | null> {
    const now = this.#deps.now();
    const placeholder: StoryboardShotGeneration = {
      id: `${PENDING_PREFIX}${now}`,
      shotId: this.shotId,
      projectId: this.projectId,
      status: "generating",
      imagePath: null,
      promptUsed: params.prompt,
      refsUsed: 0,
      createdAt: new Date(now).toISOString(),
      backend: "",
      // No file until the render answers with its row.
      filePath: "",
      thumbPath: "",
    };
    this.#set({ generations: [placeholder, ...this.state.generations], progress: null });
    const fail = (error: string) => {
      this.#drop(placeholder.id);
      onFailure(error);
      return null;
    };
    try {
      const outcome = await renderUntilAccepted({
        render: () => generateShotImage({ projectId: this.projectId, shotId: this.shotId, ...params }),
        resolveRenderFailure: (failure) => this.#deps.resolveRenderFailure(failure),
        isStale: () => this.#disposed,
      });
      if (outcome.kind === "stale") return null;
      if (outcome.kind === "rendered") {
        const row = outcome.row;
        this.#set({ generations: [row, ...this.state.generations.filter((other) => other.id !== placeholder.id && other.id !== row.id)] });
        return row;
      }
      if (outcome.kind === "failed") {
        ToastService.show(`Couldn't generate shot. ${failureMessage(outcome.failure)}`);
        return fail(outcome.failure.error);
      }
      if (outcome.kind === "stopped") return fail(outcome.error);
      ToastService.show(`Couldn't generate shot. ${GAVE_UP}`);
      return fail(GAVE_UP);
    } catch (error) {
      const message = errorText(error);
      console.error(`${TAG} generate threw:`, error);
      ToastService.show(`Couldn't generate shot. ${message}`);
      return fail(message);
    } finally {
      if (!this.#disposed) this.#set({ progress: null });
    }
  }

  async delete(generationId: string): Promise<boolean> {
    const result = await deleteShotGeneration(this.projectId, generationId);
    if (this.#disposed) return false;
    if (result.status === "error") {
      ToastService.show(`Couldn't delete generation. ${failureMessage(result)}`);
      return false;
    }
    this.#drop(generationId);
    return true;
  }

  /** The full-image address of a rendered row of this list, else null. */
  async getDataUrl(generationId: string): Promise<string | null> {
    const row = this.state.generations.find((generation) => generation.id === generationId);
    if (row === undefined || row.status !== "rendered") return null;
    return this.#deps.imageSrc(row);
  }

  #follow<K extends EventName>(name: K, handler: (payload: EventPayloads[K]) => void): void {
    listen(name, handler).then(
      (off) => {
        if (this.#disposed) off();
        else this.#unlisten.push(off);
      },
      (error: unknown) => console.error(`${TAG} listening to ${name} failed:`, error),
    );
  }

  #drop(generationId: string): void {
    this.#set({ generations: this.state.generations.filter((row) => row.id !== generationId) });
  }

  #set(change: Partial<ShotGenerationsState>): void {
    if (this.#disposed) return;
    this.publish({ ...this.state, ...change });
  }
}

function newestFirst(rows: readonly StoryboardShotGeneration[]): StoryboardShotGeneration[] {
  return [...rows].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
}

export interface ShotGenerationsHandle extends ShotGenerationsState {
  inFlightCount: number;
  generate: ShotGenerations["generate"];
  delete: (generationId: string) => Promise<boolean>;
  getDataUrl: (generationId: string) => Promise<string | null>;
  reload: () => Promise<void>;
}

/** One list per (project, shot): another shot starts from an empty list and drops the old one's answers. */
export function useShotGenerations(projectId: string, shotId: string): ShotGenerationsHandle {
  const service = useMemo(() => new ShotGenerations(projectId, shotId), [projectId, shotId]);
  useEffect(() => {
    service.start();
    return () => service.dispose();
  }, [service]);
  const state = useSyncExternalStore(service.subscribe, service.getSnapshot, service.getSnapshot);
  const actions = useMemo(
    () => ({
      generate: (params: ShotGenerateParams, onFailure?: (error: string) => void) => service.generate(params, onFailure),
      delete: (id: string) => service.delete(id),
      getDataUrl: (id: string) => service.getDataUrl(id),
      reload: () => service.reload(),
    }),
    [service],
  );
  return { ...state, inFlightCount: service.inFlightCount, ...actions };
}
