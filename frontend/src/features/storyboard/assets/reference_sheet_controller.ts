// The asset workspace's actions on one version's reference images: render the next one,
// upload a picked file, star, lock, relabel and delete, and which image is selected.
// Failures are shown by the asset store; this keeps the selection and the out-of-memory
// card in step with the answers.
import type { AssetReferenceImage, ComfyQuality } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { openDialog, type OpenDialogOptions } from "../../../ipc/facilities";
import type { DelayTimer } from "../forms/field_lint";
import type { StoryboardAssetStore } from "./asset_store";
import type { PixelSize } from "../generation/output_sizes";
import { isOutOfMemory } from "./out_of_memory";

export const OOM_CARD_MS = 8000;

export const UPLOAD_DIALOG: OpenDialogOptions = {
  title: "Choose a reference image",
  multiple: false,
  filters: [
    { name: "Image", extensions: ["png", "jpg", "jpeg", "webp", "PNG", "JPG", "JPEG", "WEBP"] },
    { name: "All files", extensions: ["*"] },
  ],
};

export interface SheetState {
  selectedId: string | null;
  oomVisible: boolean;
}

export interface GenerateRequest {
  prompt: string;
  useStarredAsInput: boolean;
  seed: number | null;
  quality: ComfyQuality | null;
  /** The prompt kit compiles the sheet; the prompt is then left to it. */
  promptkit?: boolean;
  /** Null or absent leaves the size to the engine. */
  size?: PixelSize | null;
}

const sizeFields = (size: PixelSize | null | undefined) => (size === null || size === undefined ? {} : { width: size.width, height: size.height });

const realTimer: DelayTimer = { set: (run, ms) => setTimeout(run, ms), clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>) };

export class ReferenceSheetController extends SnapshotStore<SheetState> {
  readonly #store: StoryboardAssetStore;
  readonly #versionId: string;
  readonly #pick: (options: OpenDialogOptions) => Promise<unknown>;
  readonly #timer: DelayTimer;
  #oomHandle: unknown = null;

  constructor(store: StoryboardAssetStore, versionId: string, pick: (options: OpenDialogOptions) => Promise<unknown> = openDialog, timer: DelayTimer = realTimer) {
    super("ReferenceSheetController", () => ({ selectedId: null, oomVisible: false }));
    this.#store = store;
    this.#versionId = versionId;
    this.#pick = pick;
    this.#timer = timer;
  }

  images(): readonly AssetReferenceImage[] {
    return this.#store.getSnapshot().referenceImagesByVersionId.get(this.#versionId) ?? [];
  }

  inFlight(): boolean {
    return (this.#store.getSnapshot().inFlightByVersionId.get(this.#versionId) ?? []).length > 0;
  }

  select = (imageId: string | null): void => this.#set({ selectedId: imageId });

  /** Nothing starts while a render of this version is still running. */
  async generateNext(request: GenerateRequest): Promise<AssetReferenceImage | null> {
    if (this.inFlight()) return null;
    const starred = this.images().some((image) => image.starred);
    const prompt = request.prompt.trim();
    const image = await this.#store.generateReference({
      assetVersionId: this.#versionId,
      promptOverride: prompt === "" || request.promptkit === true ? null : prompt,
      promptkit: request.promptkit ?? false,
      seed: request.seed,
      ...sizeFields(request.size),
      guidanceScale: null,
      useStarredAsReference: request.useStarredAsInput && starred,
      sourceStrength: null,
      label: null,
      quality: request.quality,
    });
    this.#answered(image);
    return image;
  }

  async regenerateSelected(request: Omit<GenerateRequest, "useStarredAsInput">): Promise<AssetReferenceImage | null> {
    const selected = this.#selected();
    if (selected === null || selected.locked || this.inFlight()) return null;
    const prompt = request.prompt.trim();
    const image = await this.#store.regenerateReference(selected.id, {
      promptOverride: prompt === "" || request.promptkit === true ? null : prompt,
      promptkit: request.promptkit ?? false,
      seed: request.seed,
      quality: request.quality,
      ...sizeFields(request.size),
    });
    this.#answered(image);
    return image;
  }

  async upload(): Promise<AssetReferenceImage | null> {
    const picked = await this.#pick(UPLOAD_DIALOG);
    const path = Array.isArray(picked) ? picked[0] : picked;
    if (typeof path !== "string" || path === "") return null;
    const image = await this.#store.uploadReference(this.#versionId, path);
    if (image !== null) this.select(image.id);
    return image;
  }

  setAsMain = (imageId: string): Promise<boolean> => this.#store.setStarred(imageId);

  toggleLock = (imageId: string): Promise<boolean> => this.#store.toggleLocked(imageId);

  relabel = (imageId: string, label: string): Promise<boolean> => this.#store.relabelReferenceImage(imageId, label.trim());

  /** A locked image stays: locking is how the user keeps one safe from a stray click. */
  async remove(imageId: string): Promise<boolean> {
    const image = this.images().find((candidate) => candidate.id === imageId);
    if (image === undefined || image.locked) return false;
    const removed = await this.#store.deleteReferenceImage(imageId);
    if (removed && this.state.selectedId === imageId) this.select(null);
    return removed;
  }

  /** Hides the out-of-memory card before its time is up. */
  dismissOutOfMemory(): void {
    this.dispose();
    if (this.state.oomVisible) this.#set({ oomVisible: false });
  }

  dispose(): void {
    if (this.#oomHandle !== null) this.#timer.clear(this.#oomHandle);
    this.#oomHandle = null;
  }

  #selected(): AssetReferenceImage | null {
    const images = this.images();
    return images.find((image) => image.id === this.state.selectedId) ?? images[0] ?? null;
  }

  #answered(image: AssetReferenceImage | null): void {
    if (image === null) return;
    if (image.status === "error" && isOutOfMemory(image.errorMessage)) {
      if (this.state.oomVisible) return;
      this.#set({ oomVisible: true });
      this.#oomHandle = this.#timer.set(() => {
        this.#oomHandle = null;
        this.#set({ oomVisible: false });
      }, OOM_CARD_MS);
      return;
    }
    this.select(image.id);
  }

  #set(change: Partial<SheetState>): void {
    this.publish({ ...this.state, ...change });
  }
}
