// One shot's edit copy while its workspace is open: hydrated from the stored shot unless
// the user has unsaved edits to the same shot, saved through the shot commands, and the
// attempts that failed before the native side made a row for them.
import { promptkitSetShot } from "../../../bindings/commands";
import type { Asset, StoryboardShot, StoryboardShotItem } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { failureMessage, userMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { storyboardAssets } from "../assets/asset_store";
import type { FailedAttempt } from "../generation/rail_bridges";
import type { ShotGenerateParams } from "../generation/shot_generations";
import type { AnchorChoice } from "../anchor_picker_service";
import { anchorPosition, type AnchorPosition } from "../shot_ranges";
import { storyboardShots, type StoryboardShotsService } from "../shots_service";
import { pageStorage, type TextStorage } from "../stored_text";
import { readCollapsedSections, writeCollapsedSections, type CollapsedSections } from "./collapsed_sections";
import { compiledShotJson, type CompiledShot } from "./compiled_shot";
import { PLACEMENTS, readChoice, type Placement } from "./freeform_vocabulary";
import { positionBlockedReason } from "./shot_anchor";
import { placementWrites, type FigureId } from "./shot_bindings";
import { clearedBindings, editsOf, isDirty, shotUpdate, compiledShotChanged, type ShotEdits } from "./shot_edits";

/** "unreadable": reading the shot failed, which says nothing about whether it still exists. */
export type LoadState = "loading" | "ready" | "missing" | "unreadable";

export interface ShotEditorState {
  loadState: LoadState;
  shot: StoryboardShot | null;
  edits: ShotEdits | null;
  dirty: boolean;
  saving: boolean;
  /** Newest first. */
  failedGenerations: readonly FailedAttempt[];
  /** The sections the writer folded or opened in this project; a section not named keeps its default. */
  collapsedSections: CollapsedSections;
}

export type SaveMoment = "save" | "before-generate";

export interface ShotEditorDeps {
  shots: Pick<StoryboardShotsService, "loadShot" | "reloadShot" | "findById" | "update" | "clearBindings" | "subscribe" | "itemsFor" | "addItem" | "updateItem" | "removeItem" | "updateAnchor" | "shotsFor">;
  assets: { getSnapshot: () => { assets: readonly Asset[] } };
  newId: () => string;
  now: () => Date;
  storage: TextStorage;
}

const DEFAULT_DEPS: ShotEditorDeps = { shots: storyboardShots, assets: storyboardAssets, newId: () => crypto.randomUUID(), now: () => new Date(), storage: pageStorage };

export const ALREADY_SUBJECT = "Already added as a subject.";

type ItemChange = Partial<Pick<StoryboardShotItem, "assetVersionId" | "referenceImageId" | "placement" | "pose">>;

export class ShotEditorService extends SnapshotStore<ShotEditorState> {
  readonly #deps: ShotEditorDeps;
  #stop: (() => void) | null = null;
  #disposed = false;
  /** Placement requests run one after another, so one centre swap ends before the next begins. */
  #placements: Promise<unknown> = Promise.resolve();

  constructor(
    readonly projectId: string,
    readonly shotId: string,
    deps: Partial<ShotEditorDeps> = {},
  ) {
    // Computed below from the dependencies; read only once the constructor has run.
    let opening!: ShotEditorState;
    super("ShotEditorService", () => opening);
    this.#deps = { ...DEFAULT_DEPS, ...deps };
    opening = { loadState: "loading", shot: null, edits: null, dirty: false, saving: false, failedGenerations: [], collapsedSections: readCollapsedSections(this.#deps.storage, projectId) };
  }

  async start(): Promise<void> {
    this.#stop = this.#deps.shots.subscribe(() => {
      const stored = this.#deps.shots.findById(this.shotId);
      if (stored !== null && stored !== this.state.shot) this.hydrate(stored);
    });
    const found = await this.#deps.shots.loadShot(this.projectId, this.shotId);
    if (this.#disposed) return;
    if (found.status === "found") this.hydrate(found.shot);
    else this.#set({ loadState: found.status });
  }

  dispose(): void {
    this.#disposed = true;
    this.#stop?.();
  }

  /** A save's echo or an outside change never overwrites unsaved edits of the same shot. */
  hydrate(shot: StoryboardShot): void {
    const { shot: current, edits } = this.state;
    if (current !== null && edits !== null && current.id === shot.id && isDirty(edits, current)) {
      this.#set({ shot, dirty: isDirty(edits, shot) });
      return;
    }
    this.#set({ loadState: "ready", shot, edits: editsOf(shot), dirty: false });
  }

  edit(change: Partial<ShotEdits>): void {
    const { shot, edits } = this.state;
    if (shot === null || edits === null) return;
    const next = { ...edits, ...change };
    this.#set({ edits: next, dirty: isDirty(next, shot) });
  }

  /** Remembered for every shot of the project. */
  setSectionCollapsed(section: string, collapsed: boolean): void {
    const collapsedSections = { ...this.state.collapsedSections, [section]: collapsed };
    writeCollapsedSections(this.#deps.storage, this.projectId, collapsedSections);
    this.#set({ collapsedSections });
  }

  setCompiledShot(shotPlan: CompiledShot): void {
    this.edit({ shotPlan });
  }

  /** False when a write failed; the toast has been shown. */
  async save(moment: SaveMoment = "save"): Promise<boolean> {
    const { shot, edits } = this.state;
    if (shot === null || edits === null || !isDirty(edits, shot)) return true;
    const prefix = moment === "save" ? "Couldn't save shot." : "Couldn't save shot before generating.";
    this.#set({ saving: true });
    try {
      if (compiledShotChanged(edits, shot)) {
        const written = await promptkitSetShot(this.projectId, this.shotId, null, compiledShotJson(edits.shotPlan));
        if (written.status === "error") return this.#failed(prefix, written.error);
      }
      const cleared = clearedBindings(edits, shot);
      if (cleared !== null) {
        const result = await this.#deps.shots.clearBindings({ projectId: this.projectId, shotId: this.shotId, ...cleared });
        if (result.status === "error") return this.#failed(prefix, result.error);
      }
      const updated = await this.#deps.shots.update(shotUpdate(edits, shot));
      if (updated.status === "error") return this.#failed(prefix, updated.error);
      if (this.#disposed) return true;
      // The saved record becomes the comparison base; edits typed during the save stay.
      const echoed = compiledShotChanged(edits, shot) ? ((await this.#deps.shots.reloadShot(this.shotId)) ?? updated.data) : updated.data;
      this.#set({ shot: echoed, dirty: isDirty(this.state.edits ?? edits, echoed) });
      return true;
    } finally {
      this.#set({ saving: false });
    }
  }

  /** Shown at once and written; the shot is reloaded after, and a failure puts the mode back. */
  async setMode(on: boolean, seeded: CompiledShot | null): Promise<void> {
    const { edits } = this.state;
    if (edits === null) return;
    const before = { promptkitMode: edits.promptkitMode, shotPlan: edits.shotPlan };
    this.edit(seeded === null ? { promptkitMode: on } : { promptkitMode: on, shotPlan: seeded });
    const result = await promptkitSetShot(this.projectId, this.shotId, on, seeded === null ? null : compiledShotJson(seeded));
    if (this.#disposed) return;
    if (result.status === "error") {
      this.edit(before);
      ToastService.show(`Couldn't switch this shot's mode. ${failureMessage(result)}`);
      return;
    }
    const reloaded = await this.#deps.shots.reloadShot(this.shotId);
    if (reloaded !== null && !this.#disposed) {
      const current = this.state.edits;
      this.#set({ shot: reloaded, edits: current === null ? editsOf(reloaded) : { ...current, promptkitMode: reloaded.promptkitMode } });
      this.#set({ dirty: this.state.edits === null ? false : isDirty(this.state.edits, reloaded) });
    }
  }

  // ---- anchor

  async reanchor(choice: AnchorChoice): Promise<void> {
    const result = await this.#deps.shots.updateAnchor({ projectId: this.projectId, shotId: this.shotId, startParagraphId: choice.startParagraphId, endParagraphId: choice.endParagraphId, anchorPosition: choice.position });
    if (result.status === "error") ToastService.show(`Couldn't re-anchor shot. ${failureMessage(result)}`);
  }

  /** Only the position changes; a position another shot holds on the same range is refused. */
  async setAnchorPosition(position: AnchorPosition): Promise<void> {
    const shot = this.state.shot;
    if (shot === null || anchorPosition(shot.anchorPosition) === position) return;
    const blocked = positionBlockedReason(shot, this.#deps.shots.shotsFor(shot.filePath), position);
    if (blocked !== null) {
      ToastService.show(blocked);
      return;
    }
    const result = await this.#deps.shots.updateAnchor({ projectId: this.projectId, shotId: this.shotId, startParagraphId: shot.startParagraphId, endParagraphId: shot.endParagraphId, anchorPosition: position });
    if (result.status === "error") ToastService.show(`Couldn't change the anchor position. ${failureMessage(result)}`);
  }

  // ---- bindings

  /** Binds the subject, or removes it with null; a different version starts without pinned image, pose or placement. */
  pickSubjectVersion(versionId: string | null): Promise<void> {
    const edits = this.state.edits;
    if (edits === null) return Promise.resolve();
    const assetId = versionId === null ? null : this.#assetOfVersion(versionId);
    if (assetId !== null && this.#items().some((item) => item.role === "subject" && item.assetId === assetId)) {
      ToastService.show(ALREADY_SUBJECT);
      return Promise.resolve();
    }
    if (versionId === edits.subjectVersionId) {
      this.edit({ subjectReferenceImageId: null });
      return Promise.resolve();
    }
    this.edit({ subjectVersionId: versionId, subjectReferenceImageId: null, subjectPose: "" });
    return this.#queuePlacement(async () => {
      if (this.state.edits?.subjectPlacement !== "none") await this.#writePlacement({ kind: "subject" }, "none");
    });
  }

  pickLocationVersion(versionId: string | null): void {
    this.edit({ locationVersionId: versionId, locationReferenceImageId: null });
  }

  /** Pins a subject or location image; the pinned one picked again is unpinned. */
  pinImage(binding: "subject" | "location", imageId: string): void {
    const edits = this.state.edits;
    if (edits === null) return;
    const key = binding === "subject" ? "subjectReferenceImageId" : "locationReferenceImageId";
    this.edit({ [key]: edits[key] === imageId ? null : imageId });
  }

  /** A further character (role "subject") or a prop (role "item"). */
  async addItem(assetId: string, assetVersionId: string, role: "subject" | "item"): Promise<void> {
    const subjectVersion = this.state.edits?.subjectVersionId ?? null;
    if (role === "subject" && subjectVersion !== null && this.#assetOfVersion(subjectVersion) === assetId) {
      ToastService.show(ALREADY_SUBJECT);
      return;
    }
    const result = await this.#deps.shots.addItem({ projectId: this.projectId, shotId: this.shotId, assetId, assetVersionId, role });
    if (result.status === "error") ToastService.show(`Couldn't add item. ${failureMessage(result)}`);
  }

  setItemVersion(itemId: string, assetVersionId: string): Promise<boolean> {
    return this.#updateItem(itemId, { assetVersionId }, "Couldn't update item.");
  }

  pinItemImage(itemId: string, referenceImageId: string): Promise<boolean> {
    return this.#updateItem(itemId, { referenceImageId }, "Couldn't pin item image.");
  }

  /** Written when the pose box loses focus, and only when the text changed. */
  async setItemPose(itemId: string, pose: string): Promise<void> {
    const item = this.#items().find((candidate) => candidate.id === itemId);
    if (item !== undefined && item.pose !== pose) await this.#updateItem(itemId, { pose }, "Couldn't update the pose.");
  }

  async removeItem(itemId: string): Promise<void> {
    const result = await this.#deps.shots.removeItem(this.shotId, itemId);
    if (result.status === "error") ToastService.show(`Couldn't remove item. ${failureMessage(result)}`);
  }

  /** Places the subject or a further character; taking the centre hands its holder the mover's old spot. */
  placeCharacter(target: FigureId, placement: Placement): Promise<void> {
    return this.#queuePlacement(async () => {
      const edits = this.state.edits;
      if (edits === null) return;
      const figures = [
        { id: { kind: "subject" } as const, placement: edits.subjectVersionId === null ? ("none" as const) : edits.subjectPlacement },
        ...this.#items()
          .filter((item) => item.role === "subject")
          .map((item) => ({ id: { kind: "item", itemId: item.id } as const, placement: readChoice(PLACEMENTS, item.placement) })),
      ];
      for (const write of placementWrites(figures, target, placement)) {
        if (!(await this.#writePlacement(write.id, write.placement))) return;
      }
    });
  }

  #queuePlacement(run: () => Promise<void>): Promise<void> {
    const next = this.#placements.then(run);
    this.#placements = next.catch(() => undefined);
    return next;
  }

  /** The subject's placement shows at once and goes back when the write fails. */
  async #writePlacement(target: FigureId, placement: Placement): Promise<boolean> {
    if (target.kind === "item") return this.#updateItem(target.itemId, { placement }, "Couldn't update the placement.");
    const before = this.state.edits?.subjectPlacement ?? "none";
    this.edit({ subjectPlacement: placement });
    const result = await this.#deps.shots.update({ projectId: this.projectId, shotId: this.shotId, subjectPlacement: placement });
    if (result.status === "ok") return true;
    this.edit({ subjectPlacement: before });
    return this.#failed("Couldn't update the placement.", result.error);
  }

  async #updateItem(itemId: string, change: ItemChange, prefix: string): Promise<boolean> {
    const result = await this.#deps.shots.updateItem({ projectId: this.projectId, itemId, ...change });
    return result.status === "ok" || this.#failed(prefix, result.error);
  }

  #items(): readonly StoryboardShotItem[] {
    return this.#deps.shots.itemsFor(this.shotId);
  }

  #assetOfVersion(versionId: string): string | null {
    return this.#deps.assets.getSnapshot().assets.find((asset) => asset.versions.some((version) => version.id === versionId))?.id ?? null;
  }

  // ---- failed attempts

  recordFailure(params: ShotGenerateParams, errorMessage: string): void {
    const { promptkit: _compiled, ...rest } = params;
    const failure: FailedAttempt = { id: this.#deps.newId(), params: rest, errorMessage, createdAt: this.#deps.now().toISOString() };
    this.#set({ failedGenerations: [failure, ...this.state.failedGenerations] });
  }

  takeFailure(failureId: string): FailedAttempt | null {
    const failure = this.state.failedGenerations.find((entry) => entry.id === failureId) ?? null;
    this.#set({ failedGenerations: this.state.failedGenerations.filter((entry) => entry.id !== failureId) });
    return failure;
  }

  #failed(prefix: string, error: string): false {
    ToastService.show(`${prefix} ${userMessage(error)}`);
    return false;
  }

  #set(change: Partial<ShotEditorState>): void {
    if (this.#disposed) return;
    this.publish({ ...this.state, ...change });
  }
}
