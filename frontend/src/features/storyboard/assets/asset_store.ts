// The open project's assets and the reference images of their versions. Every write goes
// through the asset commands and is followed by a reload of what it changed; agents'
// changes arrive as "mcp-data-changed" for "assets" and reload the same way. Answers
// are checked against the project generation they were asked under, so a late answer
// for a project that is no longer open changes nothing and shows no toast.
import {
  createAsset,
  deleteAsset,
  deleteAssetReferenceImage,
  deleteAssetVersion,
  generateAssetReference,
  listAssetReferenceImages,
  listAssetReferenceImagesForVersions,
  listAssets,
  readAssetReferenceImage,
  snapshotAssetVersion,
  updateAssetReferenceImage,
  updateAssetVersion,
  updateAssetVersionLabel,
  updateAssetVersionTemplateState,
  uploadAssetReferenceImage,
  type Result,
} from "../../../bindings/commands";
import type {
  Asset,
  AssetCategory,
  AssetReferenceImage,
  AssetType,
  AssetVersion,
  GenerateAssetReferenceInput,
  UpdateAssetVersionInput,
  UpdateAssetVersionTemplateStateInput,
} from "../../../bindings/types";
import { assetUrl } from "../../../ipc/asset_url";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { listen, type Unlisten } from "../../../ipc/native_channel";
import { failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { stillSuffix } from "../shot_media";
import { CoalescedRefresh } from "../../../ipc/coalesced_refresh";
import { ReadQueue } from "./read_queue";

const TAG = "[StoryboardService]";
const READS_AT_ONCE = 4;

export interface AssetStoreState {
  projectId: string | null;
  assets: readonly Asset[];
  loadingAssets: boolean;
  /** Newest first after local inserts. */
  referenceImagesByVersionId: ReadonlyMap<string, readonly AssetReferenceImage[]>;
  /** Ids still rendering, including the placeholders of renders the native side has not answered. */
  inFlightByVersionId: ReadonlyMap<string, readonly string[]>;
  loadingReferenceVersionIds: ReadonlySet<string>;
}

export type StoreOperation =
  | "Loading assets"
  | "Creating asset"
  | "Saving asset"
  | "Saving template state"
  | "Saving version"
  | "Renaming version"
  | "Deleting version"
  | "Loading reference images"
  | "Generating reference image"
  | "Uploading reference image"
  | "Updating reference image"
  | "Deleting reference image"
  | "Reading reference image"
  | "Deleting asset";

/** What a generation needs besides the project, which the store adds. */
export type GenerateReferenceParams = Omit<GenerateAssetReferenceInput, "projectId">;

export type RegenerateOverrides = Partial<Omit<GenerateReferenceParams, "assetVersionId">>;

export interface AssetStoreClock {
  now: () => number;
  random: () => number;
}

const PLACEHOLDER_PREFIX = "pending_";

/** A command that answers nothing on success, as a result the null-means-failed paths can carry. */
const done = (result: Result<null>): Result<true> => (result.status === "ok" ? { status: "ok", data: true } : result);

const isPlaceholder = (id: string): boolean => id.startsWith(PLACEHOLDER_PREFIX);

/** The name a new asset gets from the section it is created in. */
export function newAssetName(baseKind: string | null | undefined, assetType: AssetType): string {
  if (baseKind === "style") return "Untitled Cover";
  return { character: "Untitled Character", location: "Untitled Location", item: "Untitled Item" }[assetType];
}

export function assetTypeForSection(baseKind: string | null | undefined): AssetType {
  return baseKind === "character" || baseKind === "location" ? baseKind : "item";
}

export function currentVersionOf(asset: Pick<Asset, "currentVersionId" | "versions">): AssetVersion | null {
  return asset.versions.find((version) => version.id === asset.currentVersionId) ?? asset.versions[0] ?? null;
}

export class StoryboardAssetStore extends SnapshotStore<AssetStoreState> {
  readonly #clock: AssetStoreClock;
  #generation = 0;
  #reads = new ReadQueue<string | null>(READS_AT_ONCE);
  #unlisten: Unlisten | null = null;
  readonly #refresh = new CoalescedRefresh(() => this.#refreshHeld());

  constructor(clock: AssetStoreClock = { now: () => Date.now(), random: () => Math.random() }) {
    super("StoryboardService", () => StoryboardAssetStore.#empty(null));
    this.#clock = clock;
  }

  static #empty(projectId: string | null): AssetStoreState {
    return { projectId, assets: [], loadingAssets: false, referenceImagesByVersionId: new Map(), inFlightByVersionId: new Map(), loadingReferenceVersionIds: new Set() };
  }

  setProject(projectId: string | null): void {
    if (projectId === this.state.projectId) return;
    this.#generation += 1;
    this.#reads.clear();
    this.#unlisten?.();
    this.#unlisten = null;
    this.#set(StoryboardAssetStore.#empty(projectId));
    if (projectId === null) return;
    this.#follow(projectId, this.#generation);
    void this.loadAssets();
  }

  // ---- assets

  async loadAssets(): Promise<readonly Asset[] | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    this.#set({ ...this.state, loadingAssets: true });
    const generation = this.#generation;
    const result = await listAssets(projectId);
    if (generation !== this.#generation) return null;
    this.#set({ ...this.state, loadingAssets: false, assets: result.status === "ok" ? result.data : this.state.assets });
    return this.#value("Loading assets", result, generation);
  }

  async createAssetInCategory(category: Pick<AssetCategory, "id" | "baseKind">): Promise<Asset | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const assetType = assetTypeForSection(category.baseKind);
    const generation = this.#generation;
    const created = this.#value(
      "Creating asset",
      await createAsset({ projectId, assetType, categoryId: category.id, name: newAssetName(category.baseKind, assetType), description: "", visualReferencePrompt: "", tags: [], loraBinding: null }),
      generation,
    );
    if (created !== null) this.#set({ ...this.state, assets: [...this.state.assets, created] });
    return created;
  }

  updateCurrentVersion(input: Omit<UpdateAssetVersionInput, "projectId">): Promise<AssetVersion | null> {
    return this.#writeThenReload("Saving asset", (projectId) => updateAssetVersion({ ...input, projectId }));
  }

  updateCurrentVersionTemplateState(input: Omit<UpdateAssetVersionTemplateStateInput, "projectId">): Promise<AssetVersion | null> {
    return this.#writeThenReload("Saving template state", (projectId) => updateAssetVersionTemplateState({ ...input, projectId }));
  }

  snapshotAssetVersion(assetId: string, label = ""): Promise<AssetVersion | null> {
    return this.#writeThenReload("Saving version", (projectId) => snapshotAssetVersion({ projectId, assetId, label }));
  }

  updateVersionLabel(versionId: string, label: string): Promise<AssetVersion | null> {
    return this.#writeThenReload("Renaming version", (projectId) => updateAssetVersionLabel({ projectId, versionId, label }));
  }

  async deleteVersion(versionId: string): Promise<boolean> {
    return (await this.#writeThenReload("Deleting version", async (projectId) => done(await deleteAssetVersion({ projectId, versionId })))) !== null;
  }

  async deleteAsset(assetId: string): Promise<boolean> {
    const projectId = this.state.projectId;
    if (projectId === null) return false;
    const generation = this.#generation;
    if (!this.#accepted("Deleting asset", await deleteAsset(projectId, assetId), generation)) return false;
    this.#set({ ...this.state, assets: this.state.assets.filter((asset) => asset.id !== assetId) });
    return true;
  }

  // ---- reference images

  async loadReferenceImages(versionId: string): Promise<readonly AssetReferenceImage[] | null> {
    return this.#loadImages([versionId], (projectId) => listAssetReferenceImages(projectId, versionId));
  }

  async loadReferenceImagesForVersions(versionIds: readonly string[]): Promise<readonly AssetReferenceImage[] | null> {
    const unique = [...new Set(versionIds)];
    if (unique.length === 0) return [];
    return this.#loadImages(unique, (projectId) => listAssetReferenceImagesForVersions(projectId, unique));
  }

  getReferenceImageSrc(image: Pick<AssetReferenceImage, "status" | "absolutePath" | "renderedAt">): string | null {
    if (image.status !== "rendered" || image.absolutePath === null || image.absolutePath === undefined || image.absolutePath === "") return null;
    return assetUrl(image.absolutePath) + stillSuffix(image.renderedAt);
  }

  readReferenceImageDataUrl(imageId: string): Promise<string | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return Promise.resolve(null);
    const generation = this.#generation;
    return this.#reads.read(imageId, async () => this.#value("Reading reference image", await readAssetReferenceImage(projectId, imageId), generation));
  }

  async generateReference(params: GenerateReferenceParams): Promise<AssetReferenceImage | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const versionId = params.assetVersionId;
    const placeholder = `${PLACEHOLDER_PREFIX}${this.#clock.now()}_${this.#randomSuffix()}`;
    this.#setInFlight(versionId, [...this.#inFlight(versionId), placeholder]);
    const generation = this.#generation;
    const result = await generateAssetReference({ ...params, projectId });
    if (generation !== this.#generation) return null;
    const others = this.#inFlight(versionId).filter((id) => id !== placeholder);
    if (result.status === "error") {
      this.#setInFlight(versionId, others);
      return this.#value("Generating reference image", result, generation);
    }
    const image = result.data;
    this.#putFirst(versionId, image, image.status === "generating" ? [...others.filter((id) => id !== image.id), image.id] : others.filter((id) => id !== image.id));
    return image;
  }

  /** Renders again from an image's own inputs; the overrides replace any of them. */
  regenerateReference(imageId: string, overrides: RegenerateOverrides = {}): Promise<AssetReferenceImage | null> {
    const source = this.#findImage(imageId);
    if (source === null) return Promise.resolve(null);
    return this.generateReference({
      assetVersionId: source.assetVersionId,
      promptOverride: source.promptUsed ?? null,
      seed: null,
      width: source.width ?? null,
      height: source.height ?? null,
      styleLora: source.styleLora ?? null,
      styleLoraStrength: source.styleLoraStrength ?? null,
      subjectLora: source.subjectLora ?? null,
      subjectLoraStrength: source.subjectLoraStrength ?? null,
      useStarredAsReference: (source.sourceImageId ?? null) !== null,
      sourceStrength: source.sourceStrength ?? null,
      label: source.label,
      ...overrides,
    });
  }

  async uploadReference(versionId: string, sourcePath: string, label: string | null = null): Promise<AssetReferenceImage | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const generation = this.#generation;
    const image = this.#value("Uploading reference image", await uploadAssetReferenceImage({ projectId, assetVersionId: versionId, sourcePath, label }), generation);
    if (image !== null) this.#putFirst(versionId, image, this.#inFlight(versionId));
    return image;
  }

  setStarred(imageId: string): Promise<boolean> {
    return this.#updateImage(imageId, { starred: true });
  }

  toggleLocked(imageId: string): Promise<boolean> {
    const image = this.#findImage(imageId);
    return image === null ? Promise.resolve(false) : this.#updateImage(imageId, { locked: !image.locked });
  }

  relabelReferenceImage(imageId: string, label: string): Promise<boolean> {
    return this.#updateImage(imageId, { label });
  }

  async deleteReferenceImage(imageId: string): Promise<boolean> {
    const projectId = this.state.projectId;
    if (projectId === null) return false;
    const generation = this.#generation;
    if (!this.#accepted("Deleting reference image", await deleteAssetReferenceImage(projectId, imageId), generation)) return false;
    const images = new Map(this.state.referenceImagesByVersionId);
    const inFlight = new Map(this.state.inFlightByVersionId);
    for (const [versionId, list] of images) {
      if (!list.some((image) => image.id === imageId)) continue;
      images.set(versionId, list.filter((image) => image.id !== imageId));
      inFlight.set(versionId, (inFlight.get(versionId) ?? []).filter((id) => id !== imageId));
    }
    this.#set({ ...this.state, referenceImagesByVersionId: images, inFlightByVersionId: inFlight });
    return true;
  }

  // ---- internals

  #follow(projectId: string, generation: number): void {
    listen("mcp-data-changed", (payload) => {
      if (payload.projectId === this.state.projectId && payload.domain === "assets") void this.#refresh.request();
    }).then(
      (off) => {
        if (generation !== this.#generation || projectId !== this.state.projectId) off();
        else this.#unlisten = off;
      },
      (error: unknown) => console.error(`${TAG} mcpDataChanged registration failed:`, error),
    );
  }

  async #refreshHeld(): Promise<void> {
    const generation = this.#generation;
    await this.loadAssets();
    if (generation !== this.#generation) return;
    const held = [...this.state.referenceImagesByVersionId.keys()];
    if (held.length > 0) await this.loadReferenceImagesForVersions(held);
  }

  async #writeThenReload<T>(operation: StoreOperation, call: (projectId: string) => Promise<Result<T>>): Promise<T | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const generation = this.#generation;
    const value = this.#value(operation, await call(projectId), generation);
    if (value !== null) await this.loadAssets();
    return value;
  }

  async #loadImages(versionIds: readonly string[], call: (projectId: string) => Promise<Result<AssetReferenceImage[]>>): Promise<readonly AssetReferenceImage[] | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const generation = this.#generation;
    this.#set({ ...this.state, loadingReferenceVersionIds: new Set([...this.state.loadingReferenceVersionIds, ...versionIds]) });
    const result = await call(projectId);
    if (generation !== this.#generation) return null;
    const loading = new Set(this.state.loadingReferenceVersionIds);
    for (const id of versionIds) loading.delete(id);
    if (result.status === "error") {
      this.#set({ ...this.state, loadingReferenceVersionIds: loading });
      return this.#value("Loading reference images", result, generation);
    }
    const images = new Map(this.state.referenceImagesByVersionId);
    const inFlight = new Map(this.state.inFlightByVersionId);
    for (const id of versionIds) {
      const list = result.data.filter((image) => image.assetVersionId === id);
      images.set(id, list);
      const placeholders = (inFlight.get(id) ?? []).filter(isPlaceholder);
      inFlight.set(id, [...placeholders, ...list.filter((image) => image.status === "generating").map((image) => image.id)]);
    }
    this.#set({ ...this.state, referenceImagesByVersionId: images, inFlightByVersionId: inFlight, loadingReferenceVersionIds: loading });
    return result.data;
  }

  async #updateImage(imageId: string, change: { starred?: boolean; locked?: boolean; label?: string }): Promise<boolean> {
    const projectId = this.state.projectId;
    if (projectId === null) return false;
    const generation = this.#generation;
    const updated = this.#value("Updating reference image", await updateAssetReferenceImage({ imageId, ...change, projectId }), generation);
    if (updated === null) return false;
    await this.loadReferenceImages(updated.assetVersionId);
    return true;
  }

  #findImage(imageId: string): AssetReferenceImage | null {
    for (const list of this.state.referenceImagesByVersionId.values()) {
      const image = list.find((candidate) => candidate.id === imageId);
      if (image !== undefined) return image;
    }
    return null;
  }

  #inFlight(versionId: string): readonly string[] {
    return this.state.inFlightByVersionId.get(versionId) ?? [];
  }

  #setInFlight(versionId: string, ids: readonly string[]): void {
    this.#set({ ...this.state, inFlightByVersionId: new Map(this.state.inFlightByVersionId).set(versionId, ids) });
  }

  #putFirst(versionId: string, image: AssetReferenceImage, inFlight: readonly string[]): void {
    const list = (this.state.referenceImagesByVersionId.get(versionId) ?? []).filter((other) => other.id !== image.id);
    this.#set({
      ...this.state,
      referenceImagesByVersionId: new Map(this.state.referenceImagesByVersionId).set(versionId, [image, ...list]),
      inFlightByVersionId: new Map(this.state.inFlightByVersionId).set(versionId, inFlight),
    });
  }

  #randomSuffix(): string {
    let text = "";
    for (let i = 0; i < 6; i += 1) text += Math.floor(this.#clock.random() * 36).toString(36);
    return text;
  }

  /** Whether an answer may be used; a failure is logged and shown, a late answer dropped quietly. */
  #accepted<T>(operation: StoreOperation, result: Result<T>, generation: number): result is { status: "ok"; data: T } {
    if (generation !== this.#generation) return false;
    if (result.status === "ok") return true;
    console.error(`${TAG} ${operation} failed:`, result.error);
    ToastService.show(`${operation} failed. ${failureMessage(result)}`);
    return false;
  }

  #value<T>(operation: StoreOperation, result: Result<T>, generation: number): T | null {
    return this.#accepted(operation, result, generation) ? result.data : null;
  }

  #set(state: AssetStoreState): void {
    this.publish(state);
  }
}

export const storyboardAssets = new StoryboardAssetStore();
