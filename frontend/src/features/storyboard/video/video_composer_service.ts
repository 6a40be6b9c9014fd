// The state of one video workspace, per canonical shot (a pair's start shot): the shot
// and its partner, the stills the frames come from, each half's clips and render, the
// output settings and the passage's measured narration. Every answer is checked against
// the activation it belongs to, so a late one after leaving changes nothing.
import { deleteShotVideoGeneration, generateShotVideo, listParagraphAudio, listShotGenerations, listShotVideoGenerations } from "../../../bindings/commands";
import type { ComfyProgress, ComfyQuality, McpDataChanged, StoryboardShot, StoryboardShotGeneration, StoryboardShotVideoGeneration } from "../../../bindings/types";
import { EventEmitter } from "../../../ipc/event_emitter";
import { ask } from "../../../ipc/facilities";
import { listen, type Unlisten } from "../../../ipc/native_channel";
import { gpuContentionService, type RenderFailureOutcome } from "../../gpu/gpu_contention_service";
import { errorText } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { readDocumentParagraphs } from "../document_paragraphs";
import { isTerminalStage } from "../generation/render_progress";
import { MAX_RENDER_ATTEMPTS, PENDING_PREFIX } from "../generation/shot_generations";
import { readTier, writeTier } from "../generation/stored_choices";
import { rangeSlice } from "../shot_labels";
import { anchorPosition } from "../shot_ranges";
import { storyboardShots } from "../shots_service";
import { shownError } from "../shown_error";
import { CLIP_FPS, clampClipSecs, snapSplit } from "./frame_grid";
import { readManualDuration, readMotion, writeManualDuration, writeMotion, type Motion } from "./motion";
import {
  defaultStill,
  laneFrames,
  laneLengthSecs,
  layoutOf,
  openHalves,
  passageNarrationSecs,
  selectedClip,
  workflowInput,
  type Half,
  type Layout,
  type LengthInputs,
  type LengthSource,
  type Workflow,
} from "./video_lanes";

const TAG = "[VideoComposerService]";
export const CLIP_POLL_MS = 5000;
export const GAVE_UP = "The render was refused 20 times in a row — the GPU never came free.";

export interface Lane {
  clips: readonly StoryboardShotVideoGeneration[];
  clipsLoading: boolean;
  clipsLoadedFor: string | null;
  sequence: number;
  generating: boolean;
  comfyProgress: ComfyProgress | null;
  selectedClipId: string | null;
}

export type LoadState = "loading" | "ready" | "missing";

export interface VideoComposerState {
  loadState: LoadState;
  shot: StoryboardShot | null;
  mateShot: StoryboardShot | null;
  nextShot: StoryboardShot | null;
  candidateShots: readonly StoryboardShot[];
  stillsByShotId: ReadonlyMap<string, readonly StoryboardShotGeneration[]>;
  lanes: Readonly<Record<Half, Lane>>;
  workflow: Workflow;
  startId: string | null;
  endId: string | null;
  endSourceShotId: string | null;
  manualDurationSecs: number;
  lengthSource: LengthSource;
  lengthTouched: boolean;
  qualityTier: ComfyQuality;
  lockedSeed: number | null;
  motion: Motion;
  passageSecs: number | null;
  /** Set when the route named a pair's end shot: the start shot's id to go to instead. */
  redirectTo: string | null;
}

export interface ComposerDeps {
  now: () => number;
  resolveRenderFailure: () => Promise<RenderFailureOutcome>;
  confirmDelete: () => Promise<boolean>;
  setInterval: (run: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

const DEFAULT_DEPS: ComposerDeps = {
  now: () => Date.now(),
  resolveRenderFailure: () => gpuContentionService.resolveRenderFailure("video"),
  confirmDelete: () => ask("Delete this clip? This can't be undone.", { title: "Delete clip", kind: "warning" }),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

const EMPTY_LANE: Lane = { clips: [], clipsLoading: false, clipsLoadedFor: null, sequence: 0, generating: false, comfyProgress: null, selectedClipId: null };

const isPending = (clip: Pick<StoryboardShotVideoGeneration, "id">): boolean => clip.id.startsWith(PENDING_PREFIX);

export class VideoComposerService {
  readonly #events = new EventEmitter<{ "video-composer:changed": VideoComposerState }>("VideoComposerService");
  readonly #deps: ComposerDeps;
  #state: VideoComposerState;
  #activation = 0;
  #active = false;
  #defaultsApplied = false;
  #unlisten: Unlisten[] = [];
  #stopShots: (() => void) | null = null;
  #poll: unknown = null;
  /** Lanes whose render was started here; their terminal progress needs no reload. */
  readonly #localRenders = new Set<Half>();

  constructor(
    readonly projectId: string,
    readonly shotId: string,
    deps: Partial<ComposerDeps> = {},
  ) {
    this.#deps = { ...DEFAULT_DEPS, ...deps };
    this.#state = {
      loadState: "loading",
      shot: null,
      mateShot: null,
      nextShot: null,
      candidateShots: [],
      stillsByShotId: new Map(),
      lanes: { start: EMPTY_LANE, end: EMPTY_LANE },
      workflow: "txt2vid",
      startId: null,
      endId: null,
      endSourceShotId: null,
      manualDurationSecs: clampClipSecs(readManualDuration()),
      lengthSource: "manual",
      lengthTouched: false,
      qualityTier: readTier(),
      lockedSeed: null,
      motion: readMotion(shotId),
      passageSecs: null,
      redirectTo: null,
    };
  }

  getSnapshot = (): VideoComposerState => this.#state;
  subscribe = (handler: () => void): (() => void) => this.#events.on("video-composer:changed", handler);

  get isPair(): boolean {
    return this.#state.mateShot !== null;
  }

  get layout(): Layout {
    return layoutOf(this.isPair, this.#state.passageSecs, this.#state.shot?.pairSplitSecs ?? null);
  }

  lengthInputs(): LengthInputs {
    const s = this.#state;
    return { isPair: this.isPair, layout: this.layout, passageSecs: s.passageSecs, storedSplit: s.shot?.pairSplitSecs ?? null, lengthSource: s.lengthSource, manualSecs: s.manualDurationSecs };
  }

  /** The shot of a half: the start shot, or its partner for the end half. */
  halfShot(half: Half): StoryboardShot | null {
    return half === "start" ? this.#state.shot : this.#state.mateShot;
  }

  // ---- lifecycle

  async activate(): Promise<void> {
    const activation = ++this.#activation;
    this.#active = true;
    const shot = await storyboardShots.loadShot(this.shotId);
    if (activation !== this.#activation) return;
    if (shot === null) {
      this.#set({ loadState: "missing" });
      return;
    }
    const listed = await storyboardShots.listForFile(shot.filePath);
    if (activation !== this.#activation) return;
    if (listed.status === "error") console.error(`${TAG} the shot list failed:`, listed.error);
    const current = storyboardShots.findById(shot.id) ?? shot;
    const partner = storyboardShots.partnerOf(current);
    if (anchorPosition(current.anchorPosition) === "end" && partner !== null) {
      this.#set({ redirectTo: partner.id });
      return;
    }
    this.#adoptShots(current);
    this.#set({ loadState: "ready" });
    this.#stopShots = storyboardShots.subscribe(() => {
      const fresh = storyboardShots.findById(this.shotId);
      if (fresh !== null) this.#adoptShots(fresh);
    });
    this.#follow<ComfyProgress>("comfy-progress", (progress) => this.#onProgress(progress), activation);
    this.#follow<McpDataChanged>(
      "mcp-data-changed",
      (change) => {
        if (change.projectId !== this.projectId) return;
        if (change.domain === "shots") void this.#reloadAll(activation);
        if (change.domain === "narration") void this.#loadNarration(activation);
      },
      activation,
    );
    this.#poll = this.#deps.setInterval(() => this.#pollClips(), CLIP_POLL_MS);
    await Promise.all([this.#reloadAll(activation), this.#loadNarration(activation)]);
  }

  deactivate(): void {
    this.#activation += 1;
    this.#active = false;
    for (const off of this.#unlisten.splice(0)) off();
    this.#stopShots?.();
    this.#stopShots = null;
    if (this.#poll !== null) this.#deps.clearInterval(this.#poll);
    this.#poll = null;
  }

  // ---- settings

  setWorkflow(workflow: Workflow): void {
    this.#set({ workflow });
  }

  setStartId(startId: string | null): void {
    this.#set({ startId });
  }

  setEndFrame(endSourceShotId: string | null, endId: string | null): void {
    this.#set({ endSourceShotId, endId });
    if (endSourceShotId !== null && !this.#state.stillsByShotId.has(endSourceShotId)) void this.#loadStills(endSourceShotId, this.#activation);
  }

  setMotion(change: Partial<Motion>): void {
    const motion = { ...this.#state.motion, ...change };
    writeMotion(this.shotId, motion);
    this.#set({ motion });
  }

  setQuality(qualityTier: ComfyQuality): void {
    writeTier(qualityTier);
    this.#set({ qualityTier });
  }

  setLockedSeed(lockedSeed: number | null): void {
    this.#set({ lockedSeed });
  }

  /** Moving the length by hand switches to manual and keeps the value. */
  setManualDuration(secs: number): void {
    const manualDurationSecs = clampClipSecs(secs);
    writeManualDuration(manualDurationSecs);
    this.#set({ manualDurationSecs, lengthSource: "manual", lengthTouched: true });
  }

  /** Narration needs a measured start narration. */
  useNarrationLength(): void {
    if (this.#state.passageSecs === null) return;
    this.#set({ lengthSource: "narration", lengthTouched: true });
  }

  // ---- pair split

  /** Stores a split snapped to the grid, unless it equals the stored one. */
  async setSplit(splitSecs: number): Promise<void> {
    const passage = this.#state.passageSecs;
    const shot = this.#state.shot;
    if (!this.isPair || passage === null || shot === null) return;
    const snapped = snapSplit(splitSecs, passage);
    if (shot.pairSplitSecs === snapped) return;
    await storyboardShots.setPairSplit(shot.id, snapped);
  }

  snappedHalf(): number | null {
    const passage = this.#state.passageSecs;
    return passage === null ? null : snapSplit(passage / 2, passage);
  }

  async splitIntoClips(): Promise<void> {
    const half = this.snappedHalf();
    if (half !== null) await this.setSplit(half);
  }

  async mergeIntoOne(): Promise<void> {
    const passage = this.#state.passageSecs;
    if (passage !== null && passage <= 15) await this.setSplit(passage);
  }

  // ---- clips

  selectClip(half: Half, clipId: string): void {
    this.#setLane(half, { selectedClipId: clipId });
  }

  /** The lane's selected clip: the pick, else the chosen clip, else the first rendered. */
  selected(half: Half): StoryboardShotVideoGeneration | null {
    return selectedClip(this.#state.lanes[half].clips, this.#state.lanes[half].selectedClipId, this.halfShot(half)?.chosenVideoGenerationId);
  }

  /** Makes the clip the half's chosen one, or clears the choice when it already is. */
  async toggleChosen(half: Half, clipId: string): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null) return;
    await storyboardShots.setChosenVideoGeneration(shot.id, shot.chosenVideoGenerationId === clipId ? null : clipId);
  }

  async deleteClip(half: Half, clipId: string): Promise<void> {
    if (!(await this.#deps.confirmDelete())) return;
    const activation = this.#activation;
    const result = await deleteShotVideoGeneration(this.projectId, clipId);
    if (activation !== this.#activation) return;
    if (result.status === "error") {
      ToastService.show(`Couldn't delete the clip. ${shownError(result.error)}`);
      return;
    }
    const lane = this.#state.lanes[half];
    this.#setLane(half, { clips: lane.clips.filter((clip) => clip.id !== clipId), selectedClipId: lane.selectedClipId === clipId ? null : lane.selectedClipId });
    const shot = this.halfShot(half);
    if (shot !== null && shot.chosenVideoGenerationId === clipId) await storyboardShots.reloadShot(shot.id);
  }

  /** Renders a clip for a half; one half at a time. The view checks the gate first. */
  async generate(half: Half, prompt: string): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null || this.#state.lanes.start.generating || this.#state.lanes.end.generating) return;
    const activation = this.#activation;
    const s = this.#state;
    const now = this.#deps.now();
    const placeholder: StoryboardShotVideoGeneration = {
      id: `${PENDING_PREFIX}${now}`,
      shotId: shot.id,
      projectId: this.projectId,
      status: "generating",
      fps: CLIP_FPS,
      hasAudio: true,
      refsUsed: 0,
      promptUsed: prompt,
      createdAt: new Date(now).toISOString(),
      backend: "comfyui",
    };
    this.#localRenders.add(half);
    this.#setLane(half, { generating: true, clips: [placeholder, ...this.#state.lanes[half].clips], selectedClipId: placeholder.id, comfyProgress: null });
    const frames = laneFrames(half, this.isPair, this.layout, s.startId, s.endId);
    const input = {
      projectId: this.projectId,
      shotId: shot.id,
      prompt,
      durationSecs: laneLengthSecs(half, this.lengthInputs()),
      seed: s.lockedSeed,
      quality: s.qualityTier,
      ...workflowInput(s.workflow, frames),
    };
    const fail = async (message: string | null) => {
      if (message !== null) ToastService.show(`Couldn't render the clip. ${message}`);
      this.#setLane(half, { clips: this.#state.lanes[half].clips.filter((clip) => clip.id !== placeholder.id), selectedClipId: null });
      await this.#loadClips(half, activation);
      const lane = this.#state.lanes[half];
      if (lane.selectedClipId === null) {
        const errored = lane.clips.find((clip) => clip.status === "error");
        if (errored !== undefined) this.#setLane(half, { selectedClipId: errored.id });
      }
    };
    try {
      for (let attempt = 1; attempt <= MAX_RENDER_ATTEMPTS; attempt += 1) {
        const result = await generateShotVideo(input);
        if (activation !== this.#activation) return;
        if (result.status === "ok") {
          const row = result.data;
          const lane = this.#state.lanes[half];
          this.#setLane(half, {
            clips: [row, ...lane.clips.filter((clip) => clip.id !== placeholder.id && clip.id !== row.id)],
            selectedClipId: row.id,
            sequence: lane.sequence + 1,
          });
          return;
        }
        const outcome = await this.#deps.resolveRenderFailure();
        if (activation !== this.#activation) return;
        if (outcome === "retry") continue;
        await fail(outcome === "not-a-refusal" ? shownError(result.error) : null);
        return;
      }
      await fail(GAVE_UP);
    } catch (error) {
      console.error(`${TAG} generate threw:`, error);
      await fail(errorText(error));
    } finally {
      this.#localRenders.delete(half);
      if (activation === this.#activation) this.#setLane(half, { generating: false, comfyProgress: null });
    }
  }

  // ---- loading

  #adoptShots(shot: StoryboardShot): void {
    const mate = storyboardShots.partnerOf(shot);
    const siblings = storyboardShots.shotsFor(shot.filePath);
    const last = Math.max(shot.sortOrder, mate?.sortOrder ?? Number.NEGATIVE_INFINITY);
    const nextShot = siblings.filter((other) => other.status === "anchored" && other.sortOrder > last).sort((a, b) => a.sortOrder - b.sortOrder)[0] ?? null;
    const candidateShots = [...storyboardShots.getSnapshot().shotsByFilePath.values()].flat().filter((other) => other.status === "anchored");
    this.#set({ shot, mateShot: mate, nextShot, candidateShots });
  }

  async #reloadAll(activation: number): Promise<void> {
    const { shot, mateShot, nextShot } = this.#state;
    const stillShots = [shot, mateShot, mateShot === null ? nextShot : null].filter((entry): entry is StoryboardShot => entry !== null);
    await Promise.all([
      ...stillShots.map((entry) => this.#loadStills(entry.id, activation)),
      this.#loadClips("start", activation),
      ...(mateShot === null ? [] : [this.#loadClips("end", activation)]),
    ]);
  }

  async #loadStills(shotId: string, activation: number): Promise<void> {
    const result = await listShotGenerations(this.projectId, shotId);
    if (activation !== this.#activation) return;
    if (result.status === "error") {
      console.error(`${TAG} stills of ${shotId} failed:`, result.error);
      return;
    }
    this.#set({ stillsByShotId: new Map(this.#state.stillsByShotId).set(shotId, result.data) });
    this.#fillFrames();
  }

  // Defaults once both halves' stills are known; afterwards only missing frames are filled.
  #fillFrames(): void {
    const s = this.#state;
    if (s.shot === null) return;
    const startStills = s.stillsByShotId.get(s.shot.id);
    const endShot = s.mateShot ?? s.nextShot;
    const endStills = s.mateShot === null ? [] : s.stillsByShotId.get(s.mateShot.id);
    if (startStills === undefined || endStills === undefined) return;
    const startId = s.startId ?? defaultStill(startStills, s.shot.chosenGenerationId);
    const endId = s.mateShot === null ? s.endId : (s.endId ?? defaultStill(endStills, s.mateShot.chosenGenerationId));
    if (!this.#defaultsApplied) {
      this.#defaultsApplied = true;
      this.#set({ startId, endId, endSourceShotId: endShot?.id ?? null, workflow: startId !== null ? "img2vid" : "txt2vid" });
      return;
    }
    if (startId !== s.startId || endId !== s.endId) this.#set({ startId, endId });
  }

  async #loadClips(half: Half, activation: number): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null) return;
    const sequence = this.#state.lanes[half].sequence + 1;
    this.#setLane(half, { sequence, clipsLoading: true });
    const result = await listShotVideoGenerations(this.projectId, shot.id);
    if (activation !== this.#activation || this.#state.lanes[half].sequence !== sequence) return;
    if (result.status === "error") {
      console.error(`${TAG} clips of ${shot.id} failed:`, result.error);
      this.#setLane(half, { clipsLoading: false });
      return;
    }
    const lane = this.#state.lanes[half];
    const placeholders = lane.clips.filter(isPending);
    const clips = [...placeholders, ...result.data];
    const previous = lane.clips.find((clip) => clip.id === lane.selectedClipId);
    const now = clips.find((clip) => clip.id === lane.selectedClipId);
    // A selected render that vanished or still renders after the reload gives way to a finished clip.
    const keepSelection = previous === undefined || previous.status !== "generating" || (now !== undefined && now.status !== "generating") || isPending(previous);
    this.#setLane(half, {
      clips,
      clipsLoading: false,
      clipsLoadedFor: shot.id,
      selectedClipId: keepSelection ? lane.selectedClipId : (clips.find((clip) => clip.status === "rendered")?.id ?? null),
    });
  }

  async #loadNarration(activation: number): Promise<void> {
    const shot = this.#state.shot;
    if (shot === null) return;
    const [paragraphs, audio] = await Promise.all([readDocumentParagraphs(this.projectId, shot.filePath), listParagraphAudio(this.projectId, shot.filePath)]);
    if (activation !== this.#activation) return;
    if (paragraphs.status === "error" || audio.status === "error") {
      console.error(`${TAG} the passage's narration failed:`, paragraphs.status === "error" ? paragraphs.error : audio.status === "error" ? audio.error : "");
      return;
    }
    const passageSecs = passageNarrationSecs(rangeSlice(shot.startParagraphId, shot.endParagraphId, paragraphs.data), audio.data);
    // Until the length is touched, a measured narration is the length's source.
    this.#set({ passageSecs, lengthSource: this.#state.lengthTouched ? this.#state.lengthSource : passageSecs !== null ? "narration" : "manual" });
  }

  #onProgress(progress: ComfyProgress): void {
    if (progress.kind !== "video") return;
    const half = openHalves(this.layout).find((entry) => this.halfShot(entry)?.id === progress.shotId) ?? (this.#state.mateShot?.id === progress.shotId ? "end" : null);
    if (half === null || half === undefined) return;
    if (!isTerminalStage(progress.stage)) {
      this.#setLane(half, { comfyProgress: progress });
      return;
    }
    this.#setLane(half, { comfyProgress: null });
    if (!this.#localRenders.has(half)) void this.#loadClips(half, this.#activation);
  }

  #pollClips(): void {
    if (!this.#active) return;
    const { lanes } = this.#state;
    if (lanes.start.generating || lanes.end.generating) return;
    for (const half of ["start", "end"] as const) {
      if (lanes[half].clips.some((clip) => !isPending(clip) && clip.status === "generating")) void this.#loadClips(half, this.#activation);
    }
  }

  #follow<T>(name: string, handler: (payload: T) => void, activation: number): void {
    listen<T>(name, (payload) => {
      if (activation === this.#activation) handler(payload);
    }).then(
      (off) => {
        if (activation !== this.#activation) off();
        else this.#unlisten.push(off);
      },
      (error: unknown) => console.error(`${TAG} listening to ${name} failed:`, error),
    );
  }

  #setLane(half: Half, change: Partial<Lane>): void {
    this.#set({ lanes: { ...this.#state.lanes, [half]: { ...this.#state.lanes[half], ...change } } });
  }

  #set(change: Partial<VideoComposerState>): void {
    this.#state = { ...this.#state, ...change };
    this.#events.emit("video-composer:changed", this.#state);
  }
}
