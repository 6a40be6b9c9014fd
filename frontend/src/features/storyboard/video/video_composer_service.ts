// The video workspace of one canonical shot (a pair's start shot): loads the shot, its
// partner, their stills, clips and narration into the state record, keeps them current
// while active, and carries out the view's settings and renders.
import { deleteShotVideoGeneration, generateShotVideo, listParagraphAudio, listShotGenerations, listShotVideoGenerations } from "../../../bindings/commands";
import type { ComfyProgress, ComfyQuality, StoryboardShot, StoryboardShotVideoGeneration } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { ask } from "../../../ipc/facilities";
import { gpuContentionService, type CommandFailure, type RenderFailureOutcome } from "../../gpu/gpu_contention_service";
import { errorText, failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { readDocumentParagraphs } from "../document_paragraphs";
import { GAVE_UP, renderUntilAccepted } from "../generation/refused_render";
import { isTerminalStage } from "../generation/render_progress";
import { writeTier } from "../generation/stored_choices";
import { rangeSlice } from "../shot_labels";
import { anchorPosition } from "../shot_ranges";
import { storyboardShots } from "../shots_service";
import { ActivationScope } from "./activation_scope";
import { erroredSelection, pendingClip, reloadedLane, renderedLane, renderRequest, startedLane, withoutClip, withoutPlaceholder } from "./clip_plan";
import { CLIP_POLL_MS, lanesToPoll, progressHalf } from "./clip_refresh";
import { initialComposerState, measuredLengthSource, type Lane, type VideoComposerState } from "./composer_state";
import { clampClipSecs, MAX_CLIP_SECS, snapSplit } from "./frame_grid";
import { anchoredShots, filledFrames, nextAnchoredShot, stillShots } from "./frame_stills";
import { writeManualDuration, writeMotion, type Motion } from "./motion";
import { layoutOf, passageNarrationSecs, selectedClip, type Half, type Layout, type LengthInputs, type Workflow } from "./video_lanes";

export { GAVE_UP } from "../generation/refused_render";

const TAG = "[VideoComposerService]";

export interface ComposerDeps {
  now: () => number;
  resolveRenderFailure: (failure: CommandFailure) => Promise<RenderFailureOutcome>;
  confirmDelete: () => Promise<boolean>;
  setInterval: (run: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

const DEFAULT_DEPS: ComposerDeps = {
  now: () => Date.now(),
  resolveRenderFailure: (failure) => gpuContentionService.resolveRenderFailure(failure),
  confirmDelete: () => ask("Delete this clip? This can't be undone.", { title: "Delete clip", kind: "warning" }),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

export class VideoComposerService extends SnapshotStore<VideoComposerState> {
  readonly #deps: ComposerDeps;
  readonly #scope = new ActivationScope(TAG);
  #defaultsApplied = false;
  /** Lanes whose render was started here; their terminal progress needs no reload. */
  readonly #localRenders = new Set<Half>();

  constructor(
    readonly projectId: string,
    readonly shotId: string,
    deps: Partial<ComposerDeps> = {},
  ) {
    super("VideoComposerService", () => initialComposerState(shotId));
    this.#deps = { ...DEFAULT_DEPS, ...deps };
  }

  get isPair(): boolean {
    return this.state.mateShot !== null;
  }

  get layout(): Layout {
    return layoutOf(this.isPair, this.state.passageSecs, this.state.shot?.pairSplitSecs ?? null);
  }

  lengthInputs(): LengthInputs {
    const s = this.state;
    return { isPair: this.isPair, layout: this.layout, passageSecs: s.passageSecs, storedSplit: s.shot?.pairSplitSecs ?? null, lengthSource: s.lengthSource, manualSecs: s.manualDurationSecs };
  }

  /** The shot of a half: the start shot, or its partner for the end half. */
  halfShot(half: Half): StoryboardShot | null {
    return half === "start" ? this.state.shot : this.state.mateShot;
  }

  // ---- lifecycle

  async activate(): Promise<void> {
    const activation = this.#scope.begin();
    const found = await storyboardShots.loadShot(this.projectId, this.shotId);
    if (!this.#scope.isCurrent(activation)) return;
    if (found.status !== "found") {
      this.#set({ loadState: found.status });
      return;
    }
    const shot = found.shot;
    const listed = await storyboardShots.listForFile(shot.filePath);
    if (!this.#scope.isCurrent(activation)) return;
    if (listed.status === "error") console.error(`${TAG} the shot list failed:`, listed.error);
    const current = storyboardShots.findById(shot.id) ?? shot;
    const partner = storyboardShots.partnerOf(current);
    if (anchorPosition(current.anchorPosition) === "end" && partner !== null) {
      this.#set({ redirectTo: partner.id });
      return;
    }
    this.#adoptShots(current);
    this.#set({ loadState: "ready" });
    this.#scope.onEnd(
      storyboardShots.subscribe(() => {
        const fresh = storyboardShots.findById(this.shotId);
        if (fresh !== null) this.#adoptShots(fresh);
      }),
    );
    this.#scope.follow("comfy-progress", (progress) => this.#onProgress(progress), activation);
    this.#scope.follow(
      "mcp-data-changed",
      (change) => {
        if (change.projectId !== this.projectId) return;
        if (change.domain === "shots") void this.#reloadAll(activation);
        if (change.domain === "narration") void this.#loadNarration(activation);
      },
      activation,
    );
    const poll = this.#deps.setInterval(() => this.#pollClips(), CLIP_POLL_MS);
    this.#scope.onEnd(() => this.#deps.clearInterval(poll));
    await Promise.all([this.#reloadAll(activation), this.#loadNarration(activation)]);
  }

  deactivate(): void {
    this.#scope.end();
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
    if (endSourceShotId !== null && !this.state.stillsByShotId.has(endSourceShotId)) void this.#loadStills(endSourceShotId, this.#scope.current);
  }

  setMotion(change: Partial<Motion>): void {
    const motion = { ...this.state.motion, ...change };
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
    if (this.state.passageSecs === null) return;
    this.#set({ lengthSource: "narration", lengthTouched: true });
  }

  // ---- pair split

  /** Stores a split snapped to the grid, unless it equals the stored one. */
  async setSplit(splitSecs: number): Promise<void> {
    const passage = this.state.passageSecs;
    const shot = this.state.shot;
    if (!this.isPair || passage === null || shot === null) return;
    const snapped = snapSplit(splitSecs, passage);
    if (shot.pairSplitSecs === snapped) return;
    await storyboardShots.setPairSplit(shot.id, snapped);
  }

  snappedHalf(): number | null {
    const passage = this.state.passageSecs;
    return passage === null ? null : snapSplit(passage / 2, passage);
  }

  async splitIntoClips(): Promise<void> {
    const half = this.snappedHalf();
    if (half !== null) await this.setSplit(half);
  }

  /** One clip covers the whole passage only while it fits the model's maximum. */
  async mergeIntoOne(): Promise<void> {
    const passage = this.state.passageSecs;
    if (passage !== null && passage <= MAX_CLIP_SECS) await this.setSplit(passage);
  }

  // ---- clips

  selectClip(half: Half, clipId: string): void {
    this.#setLane(half, { selectedClipId: clipId });
  }

  /** The lane's selected clip: the pick, else the chosen clip, else the first rendered. */
  selected(half: Half): StoryboardShotVideoGeneration | null {
    return selectedClip(this.state.lanes[half].clips, this.state.lanes[half].selectedClipId, this.halfShot(half)?.chosenVideoGenerationId);
  }

  /** Makes the clip the half's chosen one, or clears the choice when it already is. */
  async toggleChosen(half: Half, clipId: string): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null) return;
    await storyboardShots.setChosenVideoGeneration(shot.id, shot.chosenVideoGenerationId === clipId ? null : clipId);
  }

  async deleteClip(half: Half, clipId: string): Promise<void> {
    if (!(await this.#deps.confirmDelete())) return;
    const activation = this.#scope.current;
    const result = await deleteShotVideoGeneration(this.projectId, clipId);
    if (!this.#scope.isCurrent(activation)) return;
    if (result.status === "error") {
      ToastService.show(`Couldn't delete the clip. ${failureMessage(result)}`);
      return;
    }
    this.#setLane(half, withoutClip(this.state.lanes[half], clipId));
    const shot = this.halfShot(half);
    if (shot !== null && shot.chosenVideoGenerationId === clipId) await storyboardShots.reloadShot(shot.id);
  }

  /** Renders a clip for a half; one half at a time. The view checks the gate first. */
  async generate(half: Half, prompt: string): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null || this.state.lanes.start.generating || this.state.lanes.end.generating) return;
    const activation = this.#scope.current;
    const placeholder = pendingClip(this.projectId, shot.id, prompt, this.#deps.now());
    this.#localRenders.add(half);
    this.#setLane(half, startedLane(this.state.lanes[half], placeholder));
    const input = renderRequest(half, { projectId: this.projectId, shotId: shot.id }, prompt, this.state, this.lengthInputs());
    const fail = async (message: string | null) => {
      if (message !== null) ToastService.show(`Couldn't render the clip. ${message}`);
      this.#setLane(half, withoutPlaceholder(this.state.lanes[half], placeholder.id));
      await this.#loadClips(half, activation);
      const errored = erroredSelection(this.state.lanes[half]);
      if (errored !== null) this.#setLane(half, errored);
    };
    try {
      const outcome = await renderUntilAccepted({
        render: () => generateShotVideo(input),
        resolveRenderFailure: (failure) => this.#deps.resolveRenderFailure(failure),
        isStale: () => !this.#scope.isCurrent(activation),
      });
      if (outcome.kind === "rendered") this.#setLane(half, renderedLane(this.state.lanes[half], placeholder.id, outcome.row));
      else if (outcome.kind === "failed") await fail(failureMessage(outcome.failure));
      else if (outcome.kind === "stopped") await fail(null);
      else if (outcome.kind === "gave-up") await fail(GAVE_UP);
    } catch (error) {
      console.error(`${TAG} generate threw:`, error);
      await fail(errorText(error));
    } finally {
      this.#localRenders.delete(half);
      if (this.#scope.isCurrent(activation)) this.#setLane(half, { generating: false, comfyProgress: null });
    }
  }

  // ---- loading

  #adoptShots(shot: StoryboardShot): void {
    const mate = storyboardShots.partnerOf(shot);
    const nextShot = nextAnchoredShot(shot, mate, storyboardShots.shotsFor(shot.filePath));
    const candidateShots = anchoredShots(storyboardShots.getSnapshot().shotsByFilePath);
    this.#set({ shot, mateShot: mate, nextShot, candidateShots });
  }

  async #reloadAll(activation: number): Promise<void> {
    await Promise.all([
      ...stillShots(this.state).map((entry) => this.#loadStills(entry.id, activation)),
      this.#loadClips("start", activation),
      ...(this.state.mateShot === null ? [] : [this.#loadClips("end", activation)]),
    ]);
  }

  async #loadStills(shotId: string, activation: number): Promise<void> {
    const result = await listShotGenerations(this.projectId, shotId);
    if (!this.#scope.isCurrent(activation)) return;
    if (result.status === "error") {
      console.error(`${TAG} stills of ${shotId} failed:`, result.error);
      return;
    }
    this.#set({ stillsByShotId: new Map(this.state.stillsByShotId).set(shotId, result.data) });
    this.#fillFrames();
  }

  // Defaults once both halves' stills are known; afterwards only missing frames are filled.
  #fillFrames(): void {
    const frames = filledFrames(this.state, this.#defaultsApplied);
    if (frames === null) return;
    this.#defaultsApplied = true;
    this.#set(frames);
  }

  async #loadClips(half: Half, activation: number): Promise<void> {
    const shot = this.halfShot(half);
    if (shot === null) return;
    const sequence = this.state.lanes[half].sequence + 1;
    this.#setLane(half, { sequence, clipsLoading: true });
    const result = await listShotVideoGenerations(this.projectId, shot.id);
    if (!this.#scope.isCurrent(activation) || this.state.lanes[half].sequence !== sequence) return;
    if (result.status === "error") {
      console.error(`${TAG} clips of ${shot.id} failed:`, result.error);
      this.#setLane(half, { clipsLoading: false });
      return;
    }
    this.#setLane(half, reloadedLane(this.state.lanes[half], result.data, shot.id));
  }

  async #loadNarration(activation: number): Promise<void> {
    const shot = this.state.shot;
    if (shot === null) return;
    const [paragraphs, audio] = await Promise.all([readDocumentParagraphs(this.projectId, shot.filePath), listParagraphAudio(this.projectId, shot.filePath)]);
    if (!this.#scope.isCurrent(activation)) return;
    if (paragraphs.status === "error" || audio.status === "error") {
      console.error(`${TAG} the passage's narration failed:`, paragraphs.status === "error" ? paragraphs.error : audio.status === "error" ? audio.error : "");
      return;
    }
    const passageSecs = passageNarrationSecs(rangeSlice(shot.startParagraphId, shot.endParagraphId, paragraphs.data), audio.data);
    this.#set({ passageSecs, lengthSource: measuredLengthSource(this.state, passageSecs) });
  }

  #onProgress(progress: ComfyProgress): void {
    const half = progressHalf(progress, this.layout, { start: this.state.shot?.id, end: this.state.mateShot?.id });
    if (half === null) return;
    if (!isTerminalStage(progress.stage)) {
      this.#setLane(half, { comfyProgress: progress });
      return;
    }
    this.#setLane(half, { comfyProgress: null });
    if (!this.#localRenders.has(half)) void this.#loadClips(half, this.#scope.current);
  }

  #pollClips(): void {
    if (!this.#scope.active) return;
    for (const half of lanesToPoll(this.state.lanes)) void this.#loadClips(half, this.#scope.current);
  }

  #setLane(half: Half, change: Partial<Lane>): void {
    this.#set({ lanes: { ...this.state.lanes, [half]: { ...this.state.lanes[half], ...change } } });
  }

  #set(change: Partial<VideoComposerState>): void {
    this.publish({ ...this.state, ...change });
  }
}
