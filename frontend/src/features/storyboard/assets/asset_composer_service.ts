// The edit state of one open asset version: its definition, the template form's values,
// the structured payload and the prompt source between them, the generation choices,
// and the writes that keep them: saving, persisting before a render, and persisting at
// teardown unless the user discarded on leaving. One instance per open version.
import { promptkitCompileAssetPreview, promptkitGetAsset, promptkitSetAsset, updateAssetVersionTemplateState, type Result } from "../../../bindings/commands";
import type { ComfyQuality, PkPreview, StyleBible } from "../../../bindings/types";
import { SnapshotStore } from "../../../ipc/snapshot_store";
import { ask, type DialogKind } from "../../../ipc/facilities";
import { userMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { composePrompt } from "../compose_prompt";
import { coverPrompt } from "../forms/cover_prompt";
import { hasValues, type Payload } from "../forms/payload_rules";
import type { ContextMenuAt } from "../generation/image_context_menu";
import type { CoverSize, SizePreset } from "../generation/output_sizes";
import type { Capabilities } from "../generation/render_engine";
import { ASSET_SIZE_KEY, readCoverSize, readSizePreset, readTier, writeCoverSize, writeSizePreset, writeTier } from "../generation/stored_choices";
import type { StoryboardAssetStore } from "./asset_store";
import {
  generationPrompt,
  generationSize,
  kindHasTemplate,
  loadedPayload,
  minimalPayload,
  openingSource,
  parseTemplateState,
  payloadText,
  seededPayload,
  templateStateJson,
  type PromptSource,
  type TemplateState,
} from "./composer_rules";
import type { ReferenceSheetController } from "./reference_sheet_controller";
import type { ViewAsset, ViewAssetVersion } from "./view_assets";

const TAG = "[AssetComposerPanel]";

export interface ComposerState {
  name: string;
  description: string;
  visualReferencePrompt: string;
  shotPrompt: string;
  saving: boolean;
  templateEnabled: boolean;
  templateState: TemplateState;
  promptSource: PromptSource;
  contextMenu: { at: ContextMenuAt; imageId: string } | null;
  projectPickerOpen: boolean;
  useStarredAsInput: boolean;
  lockedSeed: number | null;
  qualityTier: ComfyQuality;
  sizePreset: SizePreset;
  coverSize: CoverSize;
  promptkitValues: Payload;
  promptkitLoaded: boolean;
  promptkitPreviewing: boolean;
  promptkitPreview: PkPreview | null;
  formDirty: boolean;
  templateDirty: boolean;
  structuredDirty: boolean;
  dirty: boolean;
}

type DirtyFields = "formDirty" | "templateDirty" | "structuredDirty" | "dirty";

/** The style bible as a cover render needs it; null for every other asset. */
export interface CoverBible {
  loaded: boolean;
  dirty: boolean;
  style: StyleBible;
  save: () => Promise<boolean>;
}

export interface GenerationContext {
  capabilities: Capabilities;
  bible: CoverBible | null;
}

export interface ComposerDeps {
  store: StoryboardAssetStore;
  sheet: ReferenceSheetController;
  getAsset: (projectId: string, versionId: string) => Promise<Result<string>>;
  setAsset: (projectId: string, versionId: string, json: string) => Promise<Result<null>>;
  compilePreview: (projectId: string, versionId: string) => Promise<Result<PkPreview>>;
  writeTemplateState: typeof updateAssetVersionTemplateState;
  ask: (message: string, options: { title: string; kind?: DialogKind; okLabel?: string; cancelLabel?: string }) => Promise<boolean>;
  storage: Pick<Storage, "getItem" | "setItem">;
}

export interface ComposerSubject {
  asset: ViewAsset;
  kind: string;
  cover: boolean;
}

export function defaultComposerDeps(store: StoryboardAssetStore, sheet: ReferenceSheetController, storage: ComposerDeps["storage"] = localStorage): ComposerDeps {
  return {
    store,
    sheet,
    getAsset: promptkitGetAsset,
    setAsset: promptkitSetAsset,
    compilePreview: promptkitCompileAssetPreview,
    writeTemplateState: updateAssetVersionTemplateState,
    ask,
    storage,
  };
}

const currentVersion = (asset: ViewAsset): ViewAssetVersion | null => asset.versions.find((version) => version.id === asset.currentVersionId) ?? null;

export class AssetComposerService extends SnapshotStore<ComposerState> {
  readonly #projectId: string;
  readonly #kind: string;
  readonly #cover: boolean;
  readonly #deps: ComposerDeps;
  #asset: ViewAsset;
  #discarded = false;
  #savedPayloadText = "";
  #teardownTemplate: string;
  #closed = false;
  #unsubscribe: (() => void) | null = null;

  constructor(projectId: string, subject: ComposerSubject, deps: ComposerDeps) {
    // Computed below from the dependencies; read only once the constructor has run.
    let opening!: ComposerState;
    super("AssetComposerService", () => opening);
    this.#projectId = projectId;
    this.#kind = subject.kind;
    this.#cover = subject.cover;
    this.#deps = deps;
    this.#asset = subject.asset;
    const version = currentVersion(subject.asset);
    const templateEnabled = kindHasTemplate(subject.kind) && (version?.templateEnabled ?? true);
    this.#teardownTemplate = this.#storedTemplateKey();
    const promptkitValues = minimalPayload(subject.asset.name);
    const initial = {
      name: subject.asset.name,
      description: version?.description ?? "",
      visualReferencePrompt: version?.visualReferencePrompt ?? "",
      shotPrompt: version?.shotPrompt ?? "",
      saving: false,
      templateEnabled,
      templateState: parseTemplateState(version?.templateFields),
      promptSource: openingSource(subject.kind, subject.cover, templateEnabled, promptkitValues),
      contextMenu: null,
      projectPickerOpen: false,
      useStarredAsInput: false,
      lockedSeed: null,
      qualityTier: readTier(deps.storage),
      sizePreset: readSizePreset(ASSET_SIZE_KEY, deps.storage),
      coverSize: readCoverSize(deps.storage),
      promptkitValues,
      promptkitLoaded: false,
      promptkitPreviewing: false,
      promptkitPreview: null,
    };
    opening = { ...initial, ...this.#dirtyOf(initial) };
  }

  get kindHasTemplate(): boolean {
    return kindHasTemplate(this.#kind);
  }

  get versionId(): string | null {
    return this.#asset.currentVersionId;
  }

  /** Loads the structured payload and chooses the prompt source; follows the starred image. */
  async start(): Promise<void> {
    this.#closed = false;
    this.#unsubscribe?.();
    this.#unsubscribe = this.#deps.store.subscribe(() => {
      if (this.state.useStarredAsInput && !this.#deps.sheet.images().some((image) => image.starred)) this.#set({ useStarredAsInput: false });
    });
    const versionId = this.versionId;
    let payload = minimalPayload(this.#asset.name);
    if (versionId !== null) {
      const result = await this.#deps.getAsset(this.#projectId, versionId);
      if (this.#closed) return;
      if (result.status === "ok") payload = loadedPayload(result.data, this.#asset.name);
      else console.error(`${TAG} promptkit_get_asset failed:`, result.error);
    }
    this.#savedPayloadText = payloadText(payload);
    this.#set({ promptkitValues: payload, promptkitLoaded: true, promptSource: openingSource(this.#kind, this.#cover, this.state.templateEnabled, payload) });
  }

  /** The asset list reloaded: the stored values the edits are compared with may have moved. */
  storedChanged(asset: ViewAsset): void {
    this.#asset = asset;
    this.#set({});
  }

  // ---- the definition and its sources

  setName = (name: string): void => this.#set({ name });
  setDescription = (description: string): void => this.#set({ description });
  setVisualReferencePrompt = (visualReferencePrompt: string): void => this.#set({ visualReferencePrompt });
  setShotPrompt = (shotPrompt: string): void => this.#set({ shotPrompt });
  setPromptkitValues = (promptkitValues: Payload): void => this.#set({ promptkitValues, promptkitPreview: null });
  handleTemplateFieldsChange = (fields: Record<string, string>): void => this.#set({ templateState: { ...this.state.templateState, fields } });
  handleAdditionalDetailsChange = (additionalDetails: string): void => this.#set({ templateState: { ...this.state.templateState, additionalDetails } });

  templatePrompt(): string {
    return composePrompt(this.#kind, this.state.templateState.fields, this.state.templateState.additionalDetails);
  }

  coverPrompt(style: StyleBible): string {
    return coverPrompt(style, this.state.name, this.state.description);
  }

  /** Leaving the template for freeform keeps its words; entering a blank structured form starts from the template. */
  handlePromptSourceChange = (to: PromptSource): void => {
    const from = this.state.promptSource;
    if (from === to) return;
    const change: Partial<ComposerState> = { promptSource: to, templateEnabled: to === "template" && this.kindHasTemplate };
    if (from === "template" && to === "freeform" && this.kindHasTemplate) change.visualReferencePrompt = this.templatePrompt();
    if (to === "structured" && !hasValues(this.state.promptkitValues)) change.promptkitValues = seededPayload(this.#kind, this.state.name, this.state.templateState);
    this.#set(change);
  };

  // ---- choices

  setSelectedRefId = (imageId: string | null): void => this.#deps.sheet.select(imageId);
  setUseStarredAsInput = (useStarredAsInput: boolean): void => this.#set({ useStarredAsInput });
  handleLockChange = (lockedSeed: number | null): void => this.#set({ lockedSeed });
  setQualityTier = (qualityTier: ComfyQuality): void => {
    writeTier(qualityTier, this.#deps.storage);
    this.#set({ qualityTier });
  };
  setSizePreset = (sizePreset: SizePreset): void => {
    writeSizePreset(ASSET_SIZE_KEY, sizePreset, this.#deps.storage);
    this.#set({ sizePreset });
  };
  setCoverSize = (coverSize: CoverSize): void => {
    writeCoverSize(coverSize, this.#deps.storage);
    this.#set({ coverSize });
  };
  setContextMenu = (contextMenu: ComposerState["contextMenu"]): void => this.#set({ contextMenu });
  handleTileContextMenu = (at: ContextMenuAt, imageId: string): void => {
    this.#deps.sheet.select(imageId);
    this.#set({ contextMenu: { at, imageId } });
  };
  openProjectPicker = (): void => this.#set({ projectPickerOpen: true });
  closeProjectPicker = (): void => this.#set({ projectPickerOpen: false });

  /** A picked project image becomes this version's main reference. */
  async importProjectImage(picked: { absolutePath: string; label: string }): Promise<boolean> {
    const versionId = this.versionId;
    if (versionId === null) return false;
    const image = await this.#deps.store.uploadReference(versionId, picked.absolutePath, picked.label);
    if (image === null) return false;
    await this.#deps.store.setStarred(image.id);
    this.#deps.sheet.select(image.id);
    this.#set({ projectPickerOpen: false });
    return true;
  }

  // ---- generating

  bibleMode(): boolean {
    return this.#cover && this.state.promptSource === "bible";
  }

  requestPrompt(bible: CoverBible | null): string | null {
    const state = this.state;
    return generationPrompt({
      source: state.promptSource,
      cover: this.#cover,
      coverPrompt: bible === null ? "" : this.coverPrompt(bible.style),
      templateEnabled: state.templateEnabled,
      kindHasTemplate: this.kindHasTemplate,
      templatePrompt: this.templatePrompt(),
      visualReferencePrompt: state.visualReferencePrompt,
    });
  }

  #request(context: GenerationContext) {
    const state = this.state;
    const structured = state.promptSource === "structured";
    return {
      prompt: this.requestPrompt(context.bible) ?? "",
      promptkit: structured,
      seed: state.lockedSeed,
      quality: context.capabilities.qualityTier ? state.qualityTier : null,
      useStarredAsInput: !structured && state.useStarredAsInput,
      size: generationSize({
        sizeCapability: context.capabilities.size,
        cover: this.#cover,
        bibleMode: this.bibleMode(),
        coverSize: state.coverSize,
        bible: context.bible?.loaded === true ? context.bible.style : null,
        sizePreset: state.sizePreset,
        cinemaPreset: context.capabilities.cinemaPreset,
        tier: state.qualityTier,
      }),
    };
  }

  /** The style bible of a cover render must be in and saved; false stops the render. */
  async #bibleReady(bible: CoverBible | null): Promise<boolean> {
    if (!this.bibleMode() || bible === null) return true;
    if (!bible.loaded) {
      ToastService.show("The style bible is still loading — try that again in a moment.");
      return false;
    }
    if (bible.dirty && !(await bible.save())) {
      ToastService.show("Couldn't save the style bible, so nothing was rendered.");
      return false;
    }
    return true;
  }

  /** Writes what the native side reads when it renders: the template state and the structured payload. */
  async #persistForRender(onFailure: (error: unknown) => void): Promise<boolean> {
    const versionId = this.versionId;
    if (versionId === null) return true;
    if (this.kindHasTemplate && this.state.templateDirty) {
      const written = await this.#writeTemplate(versionId);
      if (written.status === "error") {
        onFailure(written.error);
        return false;
      }
      void this.#deps.store.loadAssets();
    }
    if (this.state.promptSource === "structured" && this.state.structuredDirty) {
      const written = await this.#writePayload(versionId);
      if (written.status === "error") {
        onFailure(written.error);
        return false;
      }
    }
    return true;
  }

  async generateNext(context: GenerationContext): Promise<boolean> {
    if (this.#deps.sheet.inFlight() || !(await this.#bibleReady(context.bible))) return false;
    const persisted = await this.#persistForRender((error) => {
      console.error(`${TAG} persisting before generating failed:`, error);
      ToastService.show(`Couldn't save before generating. ${userMessage(error)}`);
    });
    if (!persisted) return false;
    return (await this.#deps.sheet.generateNext(this.#request(context))) !== null;
  }

  /** Persisting failures only go to the log here: the regenerate still has its source image's inputs. */
  async regenSelected(context: GenerationContext): Promise<boolean> {
    if (!(await this.#bibleReady(context.bible))) return false;
    await this.#persistForRender((error) => console.error(`${TAG} persisting before regenerating failed:`, error));
    const { useStarredAsInput: _chained, ...request } = this.#request(context);
    return (await this.#deps.sheet.regenerateSelected(request)) !== null;
  }

  async previewPromptkit(): Promise<void> {
    const versionId = this.versionId;
    if (versionId === null || this.state.promptkitPreviewing) return;
    this.#set({ promptkitPreviewing: true });
    const written = await this.#writePayload(versionId);
    if (written.status === "error") {
      this.#structuredFailed(written.error);
      this.#set({ promptkitPreviewing: false });
      return;
    }
    const result = await this.#deps.compilePreview(this.#projectId, versionId);
    if (result.status === "error") console.error(`${TAG} promptkit_compile_asset_preview failed:`, result.error);
    this.#set({ promptkitPreviewing: false, promptkitPreview: result.status === "ok" ? result.data : null });
  }

  // ---- saving and leaving

  /** Saves what changed; false when a write failed (every edit is kept). */
  async handleSave(): Promise<boolean> {
    const versionId = this.versionId;
    const version = currentVersion(this.#asset);
    if (!this.state.dirty || versionId === null || version === null) return true;
    this.#set({ saving: true });
    const ok = await this.#saveChanges(versionId, version);
    this.#set({ saving: false });
    return ok;
  }

  async #saveChanges(versionId: string, version: ViewAssetVersion): Promise<boolean> {
    const state = this.state;
    if (state.formDirty) {
      const trimmed = state.name.trim();
      const name = trimmed !== "" ? trimmed : this.#asset.name.trim() !== "" ? this.#asset.name : "Untitled";
      const saved = await this.#deps.store.updateCurrentVersion({
        assetId: this.#asset.id,
        versionId,
        name,
        description: state.description,
        visualReferencePrompt: state.visualReferencePrompt,
        shotPrompt: state.shotPrompt,
        tags: version.tags,
        changeNote: "",
        loraBinding: null,
      });
      if (saved === null) return false;
    }
    if (this.state.templateDirty) {
      const saved = await this.#deps.store.updateCurrentVersionTemplateState({ versionId, templateEnabled: this.state.templateEnabled, templateFields: this.#templateFields() });
      if (saved === null) return false;
    }
    if (this.state.structuredDirty) {
      const written = await this.#writePayload(versionId);
      if (written.status === "error") {
        this.#structuredFailed(written.error);
        return false;
      }
    }
    return true;
  }

  /** Asks before leaving with unsaved edits; true once the user has chosen (the surface then goes back). */
  async handleBack(): Promise<boolean> {
    if (!this.state.dirty) return true;
    const save = await this.#deps.ask("You have unsaved changes.", { title: "Unsaved changes", kind: "warning", okLabel: "Save", cancelLabel: "Discard" });
    if (save) return this.handleSave();
    this.#discarded = true;
    return true;
  }

  /** Nothing is written for this version any more (it was discarded or deleted). */
  discard(): void {
    this.#discarded = true;
  }

  /** Teardown: keeps what the user left without saving, unless they discarded it. */
  dispose(): void {
    this.#closed = true;
    this.#unsubscribe?.();
    this.#unsubscribe = null;
    const versionId = this.versionId;
    if (this.#discarded || versionId === null) return;
    if (this.state.structuredDirty)
      void this.#writePayload(versionId).then((result) => {
        if (result.status === "error") console.error(`${TAG} persisting structured payload on unmount failed`, result.error);
      });
    if (this.kindHasTemplate && this.#templateKey() !== this.#teardownTemplate) {
      this.#teardownTemplate = this.#templateKey();
      void this.#writeTemplate(versionId).then((result) => {
        if (result.status === "error") console.error(`${TAG} persisting template state on unmount failed`, result.error);
        else void this.#deps.store.loadAssets();
      });
    }
  }

  // ---- internals

  #templateFields(): string | null {
    return this.state.templateEnabled ? templateStateJson(this.state.templateState) : null;
  }

  #templateKey(): string {
    return `${this.state.templateEnabled}|${templateStateJson(this.state.templateState)}`;
  }

  #storedTemplateKey(): string {
    const version = currentVersion(this.#asset);
    const enabled = kindHasTemplate(this.#kind) && (version?.templateEnabled ?? true);
    return `${enabled}|${templateStateJson(parseTemplateState(version?.templateFields))}`;
  }

  #writeTemplate(versionId: string) {
    return this.#deps.writeTemplateState({ projectId: this.#projectId, versionId, templateEnabled: this.state.templateEnabled, templateFields: this.#templateFields() });
  }

  async #writePayload(versionId: string): Promise<Result<null>> {
    const text = payloadText(this.state.promptkitValues);
    const result = await this.#deps.setAsset(this.#projectId, versionId, text);
    if (result.status === "ok") {
      this.#savedPayloadText = text;
      this.#set({});
    }
    return result;
  }

  #structuredFailed(error: unknown): void {
    console.error(`${TAG} promptkit_set_asset failed:`, error);
    ToastService.show(`Couldn't save the structured details. ${userMessage(error)}`);
  }

  #dirtyOf(state: Omit<ComposerState, DirtyFields>): Pick<ComposerState, DirtyFields> {
    const version = currentVersion(this.#asset);
    const formDirty =
      version === null
        ? state.name.trim() !== ""
        : state.name !== this.#asset.name || state.description !== version.description || state.visualReferencePrompt !== version.visualReferencePrompt || state.shotPrompt !== version.shotPrompt;
    const templateDirty = this.kindHasTemplate && `${state.templateEnabled}|${templateStateJson(state.templateState)}` !== this.#storedTemplateKey();
    const structuredDirty = state.promptSource === "structured" && state.promptkitLoaded && payloadText(state.promptkitValues) !== this.#savedPayloadText;
    return { formDirty, templateDirty, structuredDirty, dirty: formDirty || templateDirty || structuredDirty };
  }

  /** A change that moves no field announces nothing. */
  #set(change: Partial<ComposerState>): void {
    if (this.#closed) return;
    const merged = { ...this.state, ...change };
    const next = { ...merged, ...this.#dirtyOf(merged) };
    if ((Object.keys(next) as Array<keyof ComposerState>).every((key) => next[key] === this.state[key])) return;
    this.publish(next);
  }
}
