// The storyboard's shots of the open project: one cached list per document and one
// item list per shot, every change applied through the storyboard commands, the
// local addresses of rendered stills and clips, and a reload of the loaded documents
// when an agent changes shots. Every answer checks the project generation it was
// asked under, so a late answer for a closed project changes nothing.
import {
  addStoryboardShotItem,
  backfillShotGenerationThumbnails,
  clearStoryboardShotBindings,
  createStoryboardShot,
  deleteStoryboardShot,
  deleteStoryboardShotItem,
  getProjectFilePath,
  getStoryboardShot,
  listStoryboardShotItems,
  listStoryboardShots,
  setShotChosenVideoGeneration,
  setShotPairSplit,
  updateStoryboardShot,
  updateStoryboardShotAnchor,
  updateStoryboardShotItem,
  type ErrorKind,
  type Result,
} from "../../bindings/commands";
import type {
  AddStoryboardShotItemInput,
  ClearStoryboardShotBindingsInput,
  CreateStoryboardShotInput,
  StoryboardShot,
  StoryboardShotGeneration,
  StoryboardShotItem,
  StoryboardShotVideoGeneration,
  UpdateStoryboardShotAnchorInput,
  UpdateStoryboardShotInput,
  UpdateStoryboardShotItemInput,
} from "../../bindings/types";
import { assetUrl } from "../../ipc/asset_url";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { listen, type Unlisten } from "../../ipc/native_channel";
import { failureMessage, ofKind } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import {
  bySortOrder,
  carryOverSource,
  carryOverValues,
  paragraphsInRanges,
  partnerOf,
  positionOccupied,
  takenRanges,
  takenRangesByPosition,
  type AnchorPosition,
  type ParagraphRange,
  type RangesByPosition,
} from "./shot_ranges";
import { clipSrc, posterSrc, projectFile, stillSrc, thumbSrc, thumbSuffix, type ImageVariant } from "./shot_media";

const TAG = "[StoryboardShotsService]";

/** What opening one shot found. */
export type ShotLookup = { status: "found"; shot: StoryboardShot } | { status: "missing" } | { status: "unreadable" };

/**
 * Whether get_storyboard_shot's error says the shot is not there: the project's database
 * is gone, or it holds no such shot; the native side sends both as not found. Any other
 * error is a failure to read it.
 */
function saysShotMissing(error: string, kind: ErrorKind | undefined): boolean {
  return ofKind("not_found", error, kind);
}

/** What a shot's view says when reading the shot failed. */
export const SHOT_UNREADABLE = "Reading it from the project failed. That does not mean it was deleted: try opening it again.";

export interface ShotsState {
  projectId: string | null;
  /** Document path to its shots, in the order the lists arrived. */
  shotsByFilePath: ReadonlyMap<string, readonly StoryboardShot[]>;
  itemsByShotId: ReadonlyMap<string, readonly StoryboardShotItem[]>;
  loadingFilePaths: ReadonlySet<string>;
}

const failed = <T>(error: string): Result<T> => ({ status: "error", error });

export class StoryboardShotsService extends SnapshotStore<ShotsState> {
  #projectId: string | null = null;
  #generation = 0;
  #shots = new Map<string, readonly StoryboardShot[]>();
  #items = new Map<string, readonly StoryboardShotItem[]>();
  #loading = new Set<string>();
  #loaded = new Set<string>();
  #inFlight = new Map<string, Promise<Result<StoryboardShot[]>>>();
  #folder: string | null = null;
  #folderRequest: Promise<string | null> | null = null;
  #backfilledFor: string | null = null;
  #thumbnailEpoch = 0;
  #unlisten: Unlisten | null = null;

  constructor() {
    super("StoryboardShotsService", () => this.#derive());
  }

  get projectId(): string | null {
    return this.#projectId;
  }

  get thumbnailEpoch(): number {
    return this.#thumbnailEpoch;
  }

  setProject(projectId: string | null): void {
    this.#generation += 1;
    this.#projectId = projectId;
    this.#shots = new Map();
    this.#items = new Map();
    this.#loading = new Set();
    this.#loaded = new Set();
    this.#inFlight = new Map();
    this.#folder = null;
    this.#folderRequest = null;
    this.#unlisten?.();
    this.#unlisten = null;
    if (projectId !== null) this.#follow(projectId, this.#generation);
    this.#emit();
  }

  /** Like a change to no project; also forgets the thumbnail epoch and the backfill. */
  reset(): void {
    this.#thumbnailEpoch = 0;
    this.#backfilledFor = null;
    this.setProject(null);
  }

  // ---- shot lists

  /** Loads a document's shots; callers asking at once share one request. */
  listForFile(filePath: string): Promise<Result<StoryboardShot[]>> {
    const running = this.#inFlight.get(filePath);
    if (running !== undefined) return running;
    const projectId = this.#projectId;
    if (projectId === null) return Promise.resolve(failed("No project is open."));
    const generation = this.#generation;
    this.#loading.add(filePath);
    this.#emit();
    const request = listStoryboardShots(projectId, filePath).then((result) => {
      if (generation !== this.#generation) return result;
      this.#inFlight.delete(filePath);
      this.#loading.delete(filePath);
      this.#loaded.add(filePath);
      if (result.status === "ok") this.#replaceList(filePath, result.data, false);
      else console.error(`${TAG} listForFile failed:`, result.error);
      this.#emit();
      return result;
    });
    this.#inFlight.set(filePath, request);
    return request;
  }

  shotsFor(filePath: string): readonly StoryboardShot[] {
    return this.#shots.get(filePath) ?? [];
  }

  hasLoaded(filePath: string): boolean {
    return this.#loaded.has(filePath);
  }

  findById(shotId: string): StoryboardShot | null {
    for (const list of this.#shots.values()) {
      const shot = list.find((candidate) => candidate.id === shotId);
      if (shot !== undefined) return shot;
    }
    return null;
  }

  // ---- writes

  async create(input: CreateStoryboardShotInput): Promise<Result<StoryboardShot>> {
    return this.#applied(await createStoryboardShot(input), input.projectId);
  }

  /**
   * Creates a shot and gives it the framing, prompt and bindings of the nearest earlier
   * shot of the document; a failed copy leaves the new shot as it was created.
   */
  async createWithCarryOver(input: CreateStoryboardShotInput, paragraphIds: readonly string[]): Promise<Result<StoryboardShot>> {
    const source = carryOverSource(this.shotsFor(input.filePath), paragraphIds, input.startParagraphId);
    const created = await this.create(input);
    if (created.status === "error" || source === null) return created;
    const values = carryOverValues(source);
    if (values === null) return created;
    const copied = await this.update({ projectId: input.projectId, shotId: created.data.id, ...values });
    if (copied.status === "error") {
      console.error(`${TAG} carry-over failed:`, copied.error);
      return created;
    }
    return copied;
  }

  async update(input: UpdateStoryboardShotInput): Promise<Result<StoryboardShot>> {
    return this.#applied(await updateStoryboardShot(input), input.projectId);
  }

  async clearBindings(input: ClearStoryboardShotBindingsInput): Promise<Result<StoryboardShot>> {
    return this.#applied(await clearStoryboardShotBindings(input), input.projectId);
  }

  async updateAnchor(input: UpdateStoryboardShotAnchorInput): Promise<Result<StoryboardShot>> {
    return this.#applied(await updateStoryboardShotAnchor(input), input.projectId);
  }

  async delete(filePath: string, shotId: string): Promise<Result<null>> {
    const projectId = this.#projectId;
    if (projectId === null) return failed("No project is open.");
    const generation = this.#generation;
    const result = await deleteStoryboardShot(projectId, shotId);
    if (result.status === "ok" && generation === this.#generation) {
      this.#replaceList(filePath, this.shotsFor(filePath).filter((shot) => shot.id !== shotId), true);
    }
    return result;
  }

  setChosenGeneration(shotId: string, generationId: string | null): Promise<Result<StoryboardShot>> {
    const projectId = this.#projectId;
    if (projectId === null) return Promise.resolve(failed("No project is open."));
    return this.update({ projectId, shotId, chosenGenerationId: generationId });
  }

  /** Sets the chosen clip and reloads the shot; a failure is a toast and null. */
  async setChosenVideoGeneration(shotId: string, generationId: string | null): Promise<StoryboardShot | null> {
    const projectId = this.#projectId;
    if (projectId === null) return null;
    const result = await setShotChosenVideoGeneration(projectId, shotId, generationId);
    if (result.status === "error") {
      ToastService.show(`Couldn't set the clip. ${failureMessage(result)}`);
      return null;
    }
    return this.reloadShot(shotId);
  }

  /** Moves a pair's turn-over point (null: back to half); a failure is a toast and null. */
  async setPairSplit(shotId: string, splitSecs: number | null): Promise<StoryboardShot | null> {
    const projectId = this.#projectId;
    if (projectId === null) return null;
    const result = await this.#applied(await setShotPairSplit(projectId, shotId, splitSecs), projectId);
    if (result.status === "error") {
      ToastService.show(`Couldn't set the split. ${failureMessage(result)}`);
      return null;
    }
    return result.data;
  }

  /**
   * The cached shot, else fetched, also before the service is pointed at the project. A
   * failed read is told apart from a shot that is not there: the shot may well still exist.
   */
  async loadShot(projectId: string, shotId: string): Promise<ShotLookup> {
    const cached = projectId === this.#projectId ? this.findById(shotId) : null;
    if (cached !== null) return { status: "found", shot: cached };
    const result = await this.#applied(await getStoryboardShot(projectId, shotId), projectId);
    if (result.status === "ok") return { status: "found", shot: result.data };
    console.error(`${TAG} loadShot failed:`, result.error);
    return saysShotMissing(result.error, result.kind) ? { status: "missing" } : { status: "unreadable" };
  }

  async reloadShot(shotId: string): Promise<StoryboardShot | null> {
    const projectId = this.#projectId;
    if (projectId === null) return null;
    const result = await this.#applied(await getStoryboardShot(projectId, shotId), projectId);
    if (result.status === "error") {
      console.error(`${TAG} reloadShot failed:`, result.error);
      return null;
    }
    return result.data;
  }

  // ---- ranges and pairs

  takenRangesFor(filePath: string): ParagraphRange[] {
    return takenRanges(this.shotsFor(filePath));
  }

  takenRangesByPositionFor(filePath: string): RangesByPosition {
    return takenRangesByPosition(this.shotsFor(filePath));
  }

  takenParagraphIdsFor(filePath: string, paragraphIds: readonly string[]): string[] {
    return paragraphsInRanges(this.takenRangesFor(filePath), paragraphIds);
  }

  partnerOf(shot: StoryboardShot): StoryboardShot | null {
    return partnerOf(shot, this.shotsFor(shot.filePath));
  }

  isPositionOccupied(shot: StoryboardShot, position: AnchorPosition): boolean {
    return positionOccupied(shot, position, this.shotsFor(shot.filePath), shot.id);
  }

  // ---- media

  /**
   * The project's own folder, under which the project paths of the shots' media lie; asked
   * once, and callers at the same time share the request.
   */
  projectFolder(): Promise<string | null> {
    if (this.#folder !== null) return Promise.resolve(this.#folder);
    const projectId = this.#projectId;
    if (projectId === null) return Promise.resolve(null);
    if (this.#folderRequest !== null) return this.#folderRequest;
    const generation = this.#generation;
    const request = getProjectFilePath(projectId, "").then((result) => {
      if (generation !== this.#generation) return null;
      this.#folderRequest = null;
      if (result.status === "error") {
        console.error(`${TAG} project folder failed:`, result.error);
        return null;
      }
      this.#folder = result.data;
      return result.data;
    });
    this.#folderRequest = request;
    return request;
  }

  async getGenerationImageSrc(generation: StoryboardShotGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : stillSrc(folder, generation);
  }

  async getGenerationThumbSrc(generation: StoryboardShotGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : thumbSrc(folder, generation, this.#thumbnailEpoch);
  }

  async getGenerationImagePath(generation: StoryboardShotGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : projectFile(folder, generation.filePath);
  }

  /**
   * The address of a chosen still without waiting: null until the project folder is known
   * or when no cached shot has chosen that generation.
   */
  peekChosenGenerationImageSrc(generationId: string, variant: ImageVariant): string | null {
    if (this.#folder === null) return null;
    const shot = this.#shotChoosing(generationId);
    return shot === null ? null : this.#chosenSrc(this.#folder, shot, variant);
  }

  async getChosenGenerationImageSrc(shot: StoryboardShot, variant: ImageVariant): Promise<string | null> {
    const generationId = shot.chosenGenerationId;
    if (generationId === null || generationId === undefined || generationId === "") return null;
    const folder = await this.projectFolder();
    return folder === null ? null : this.#chosenSrc(folder, shot, variant);
  }

  async getShotVideoSrc(clip: StoryboardShotVideoGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : clipSrc(folder, clip);
  }

  async getShotVideoPosterSrc(clip: StoryboardShotVideoGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : posterSrc(folder, clip);
  }

  async getShotVideoPath(clip: StoryboardShotVideoGeneration): Promise<string | null> {
    const folder = await this.projectFolder();
    return folder === null ? null : projectFile(folder, clip.videoFilePath);
  }

  /** Once per project: writes missing thumbnails; new ones move the epoch so views reload them. */
  async ensureThumbnailBackfill(): Promise<void> {
    const projectId = this.#projectId;
    if (projectId === null || this.#backfilledFor === projectId) return;
    this.#backfilledFor = projectId;
    const generation = this.#generation;
    const result = await backfillShotGenerationThumbnails(projectId);
    if (generation !== this.#generation || result.status === "error" || result.data <= 0) return;
    this.#thumbnailEpoch += 1;
    this.#emit();
  }

  // ---- items

  itemsFor(shotId: string): readonly StoryboardShotItem[] {
    return this.#items.get(shotId) ?? [];
  }

  async listItemsForShot(shotId: string): Promise<Result<StoryboardShotItem[]>> {
    const projectId = this.#projectId;
    if (projectId === null) return failed("No project is open.");
    const generation = this.#generation;
    const result = await listStoryboardShotItems(projectId, shotId);
    if (result.status === "ok" && generation === this.#generation) this.#setItems(shotId, result.data);
    return result;
  }

  async addItem(input: AddStoryboardShotItemInput): Promise<Result<StoryboardShotItem>> {
    const generation = this.#generation;
    const result = await addStoryboardShotItem(input);
    if (result.status === "ok" && generation === this.#generation && input.projectId === this.#projectId) {
      this.#setItems(result.data.shotId, [...this.itemsFor(result.data.shotId), result.data]);
    }
    return result;
  }

  async updateItem(input: UpdateStoryboardShotItemInput): Promise<Result<StoryboardShotItem>> {
    const generation = this.#generation;
    const result = await updateStoryboardShotItem(input);
    if (result.status === "ok" && generation === this.#generation && input.projectId === this.#projectId) {
      const item = result.data;
      this.#setItems(item.shotId, [...this.itemsFor(item.shotId).filter((other) => other.id !== item.id), item]);
    }
    return result;
  }

  async removeItem(shotId: string, itemId: string): Promise<Result<null>> {
    const projectId = this.#projectId;
    if (projectId === null) return failed("No project is open.");
    const generation = this.#generation;
    const result = await deleteStoryboardShotItem(projectId, itemId);
    if (result.status === "ok" && generation === this.#generation) {
      this.#setItems(shotId, this.itemsFor(shotId).filter((item) => item.id !== itemId));
    }
    return result;
  }

  // ---- internals

  #follow(projectId: string, generation: number): void {
    listen("mcp-data-changed", (payload) => {
      if (payload.projectId !== this.#projectId || payload.domain !== "shots") return;
      for (const filePath of this.#loaded) void this.listForFile(filePath);
    }).then(
      (off) => {
        if (generation !== this.#generation || projectId !== this.#projectId) off();
        else this.#unlisten = off;
      },
      (error: unknown) => console.error(`${TAG} mcpDataChanged registration failed:`, error),
    );
  }

  /** Puts a returned shot into its document's list when it belongs to the open project. */
  #applied(result: Result<StoryboardShot>, projectId: string): Result<StoryboardShot> {
    if (result.status === "ok" && projectId === this.#projectId && result.data.projectId === this.#projectId) {
      const shot = result.data;
      this.#replaceList(shot.filePath, [...this.shotsFor(shot.filePath).filter((other) => other.id !== shot.id), shot], true);
    }
    return result;
  }

  #replaceList(filePath: string, shots: readonly StoryboardShot[], emit: boolean): void {
    const next = bySortOrder(shots);
    const previous = this.#shots.get(filePath);
    if (previous !== undefined && previous.length === next.length && JSON.stringify(previous) === JSON.stringify(next)) return;
    this.#shots.set(filePath, next);
    if (emit) this.#emit();
    else this.invalidate();
  }

  #setItems(shotId: string, items: readonly StoryboardShotItem[]): void {
    this.#items.set(shotId, bySortOrder(items));
    this.#emit();
  }

  #shotChoosing(generationId: string): StoryboardShot | null {
    for (const list of this.#shots.values()) {
      const shot = list.find((candidate) => candidate.chosenGenerationId === generationId);
      if (shot !== undefined) return shot;
    }
    return null;
  }

  #chosenSrc(folder: string, shot: StoryboardShot, variant: ImageVariant): string | null {
    const path = variant === "thumb" ? shot.chosenThumbPath : shot.chosenFilePath;
    if (path === null || path === undefined) return null;
    // No render time is known for a chosen still, so only a backfill's epoch busts its thumbnail.
    const address = assetUrl(projectFile(folder, path));
    return variant === "thumb" ? address + thumbSuffix(this.#thumbnailEpoch, null) : address;
  }

  #derive(): ShotsState {
    return {
      projectId: this.#projectId,
      shotsByFilePath: new Map(this.#shots),
      itemsByShotId: new Map(this.#items),
      loadingFilePaths: new Set(this.#loading),
    };
  }

  #emit(): void {
    this.publish(this.#derive());
  }
}

export const storyboardShots = new StoryboardShotsService();
