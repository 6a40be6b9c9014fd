// The asset sections of the open project, kept in order. Every failure is logged and
// shown as a toast naming the action; a reorder shows at once and goes back when the
// native side refuses it.
import { createAssetCategory, deleteAssetCategory, listAssetCategories, reorderAssetCategories, updateAssetCategory, type Result } from "../../bindings/commands";
import type { AssetCategory } from "../../bindings/types";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { bySortOrder } from "./shot_ranges";

export interface CategoriesState {
  projectId: string | null;
  categories: readonly AssetCategory[];
  loading: boolean;
}

type Action = "Loading sections" | "Creating section" | "Renaming section" | "Deleting section" | "Reordering sections";

export class StoryboardCategoriesService extends SnapshotStore<CategoriesState> {
  #generation = 0;
  #loadedFor: string | null = null;

  constructor() {
    super("StoryboardCategoriesService", () => ({ projectId: null, categories: [], loading: false }));
  }

  setProject(projectId: string | null): void {
    this.#generation += 1;
    this.#loadedFor = null;
    this.#set({ projectId, categories: [], loading: false });
  }

  /** Loads once per project, unless a load is already running. */
  async ensureLoaded(projectId: string): Promise<void> {
    if (this.state.projectId !== projectId) this.setProject(projectId);
    if (this.#loadedFor === projectId || this.state.loading) return;
    await this.load();
  }

  async load(): Promise<void> {
    const projectId = this.state.projectId;
    if (projectId === null) return;
    const generation = this.#generation;
    this.#set({ ...this.state, loading: true });
    const result = await listAssetCategories(projectId);
    if (generation !== this.#generation) return;
    if (result.status === "error") {
      this.#set({ ...this.state, loading: false });
      this.#failed("Loading sections", result.error);
      return;
    }
    this.#loadedFor = projectId;
    this.#set({ ...this.state, categories: bySortOrder(result.data), loading: false });
  }

  categoriesList(): readonly AssetCategory[] {
    return this.state.categories;
  }

  findById(id: string): AssetCategory | null {
    return this.state.categories.find((category) => category.id === id) ?? null;
  }

  async create(label: string, iconKey: string | null): Promise<AssetCategory | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const created = await this.#run("Creating section", createAssetCategory({ projectId, label, iconKey }));
    if (created !== null) this.#put(created);
    return created;
  }

  async update(id: string, changes: { label?: string | null; iconKey?: string | null }): Promise<AssetCategory | null> {
    const projectId = this.state.projectId;
    if (projectId === null) return null;
    const updated = await this.#run("Renaming section", updateAssetCategory({ projectId, id, label: changes.label ?? null, iconKey: changes.iconKey ?? null }));
    if (updated !== null) this.#put(updated);
    return updated;
  }

  async remove(id: string): Promise<boolean> {
    const projectId = this.state.projectId;
    if (projectId === null) return false;
    const generation = this.#generation;
    const result = await deleteAssetCategory(projectId, id);
    if (result.status === "error") {
      this.#failed("Deleting section", result.error);
      return false;
    }
    if (generation === this.#generation) this.#set({ ...this.state, categories: this.state.categories.filter((category) => category.id !== id) });
    return true;
  }

  async reorder(orderedIds: readonly string[]): Promise<void> {
    const projectId = this.state.projectId;
    if (projectId === null) return;
    const generation = this.#generation;
    const previous = this.state.categories;
    const place = new Map(orderedIds.map((id, index) => [id, index]));
    const moved = previous.map((category) => (place.has(category.id) ? { ...category, sortOrder: place.get(category.id) ?? category.sortOrder } : category));
    this.#set({ ...this.state, categories: bySortOrder(moved) });
    const result = await reorderAssetCategories({ projectId, orderedIds: [...orderedIds] });
    if (result.status === "ok" || generation !== this.#generation) return;
    this.#set({ ...this.state, categories: previous });
    this.#failed("Reordering sections", result.error);
    await this.load();
  }

  async #run<T>(action: Action, call: Promise<Result<T>>): Promise<T | null> {
    const generation = this.#generation;
    const result = await call;
    if (result.status === "error") {
      this.#failed(action, result.error);
      return null;
    }
    return generation === this.#generation ? result.data : null;
  }

  #put(category: AssetCategory): void {
    this.#set({ ...this.state, categories: bySortOrder([...this.state.categories.filter((other) => other.id !== category.id), category]) });
  }

  #failed(action: Action, error: string): void {
    console.error(`[StoryboardCategoriesService] ${action} failed:`, error);
    ToastService.show(`${action} failed. ${userMessage(error)}`);
  }

  #set(state: CategoriesState): void {
    this.publish(state);
  }
}

export const storyboardCategories = new StoryboardCategoriesService();
