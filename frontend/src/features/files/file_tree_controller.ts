// The file tree of one open project: loading, the expanded folders and the selection,
// the view state restored once after the first load and saved after every change, and
// the tree operations. The text and audio panels show the same controller, so the tree
// is read and its state saved once however many panels draw it.
import { createTreeNode, deleteTreeNode, getTree, getTreeState, saveTreeState, updateTreeNode, type Result } from "../../bindings/commands";
import type { TreeNode } from "../../bindings/types";
import { AppEvents } from "../../ipc/app_events";
import { listen } from "../../ipc/native_channel";
import { settled } from "../../ipc/settled";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { deleteWithOpenDocuments, renameWithOpenDocuments } from "../editor/document_moves";
import { failureMessage } from "../shell/error_sentences";
import { openFileStore } from "./open_file";
import { buildTreeIndex, childPath, parentPathOf, type ItemType, type TreeIndex, type TreeItem } from "./tree_items";

export const OPEN_ADD_DIALOG = "open-add-dialog";
export const SAVE_DELAY_MS = 500;
export const SAVE_SUPPRESSED_AFTER_RESTORE_MS = 1000;

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const REAL_TIMERS: Timers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface FileTreeSnapshot {
  index: TreeIndex | null;
  loading: boolean;
  /** The user sentence of a failed load. */
  error: string | null;
  expanded: ReadonlySet<string>;
  selectedPath: string | null;
}

/** What the restore found to open: the remembered file, when it still exists. */
export type RestoredFile = TreeItem | null;

/** The expanded folder paths that still name folders in the index. */
export function existingFolders(index: TreeIndex, paths: Iterable<string>): Set<string> {
  const kept = new Set<string>();
  for (const path of paths) {
    const id = index.idByPath.get(path);
    if (id !== undefined && index.byId.get(id)?.droppable === true) kept.add(path);
  }
  return kept;
}

/** The remembered file of a stored state, when it still exists and is a file. */
export function restoredFile(index: TreeIndex, lastSelected: string | null | undefined): RestoredFile {
  if (lastSelected === null || lastSelected === undefined) return null;
  const id = index.idByPath.get(lastSelected);
  const item = id === undefined ? undefined : index.byId.get(id);
  return item !== undefined && !item.droppable ? item : null;
}

/** The arguments of one save: the selected file (or the last one known) and the open folders, null when none. */
export function saveArguments(selected: string | null, lastKnown: string | null, expanded: ReadonlySet<string>): { lastSelectedFilePath: string | null; expandedFolderPaths: string[] | null } {
  const folders = [...expanded].sort();
  return { lastSelectedFilePath: selected ?? lastKnown, expandedFolderPaths: folders.length === 0 ? null : folders };
}

export class FileTreeController extends SnapshotStore<FileTreeSnapshot> {
  readonly projectId: string;
  readonly #timers: Timers;
  #index: TreeIndex | null = null;
  #loading = false;
  #error: string | null = null;
  #expanded = new Set<string>();
  #selected: string | null = null;
  #lastKnown: string | null = null;
  #restored = false;
  #savingAllowed = false;
  #pendingSave: unknown = null;
  #allowTimer: unknown = null;
  #generation = 0;
  #disposed = false;
  #opening: Promise<RestoredFile> | null = null;
  #unfollow: Array<() => void> = [];

  constructor(projectId: string, timers: Timers = REAL_TIMERS) {
    super("FileTreeController", () => this.#view());
    this.projectId = projectId;
    this.#timers = timers;
  }

  /**
   * Reads the tree. With `keepExpansion` the open folders are remembered by path and
   * those that still exist stay open. Resolves false when the load failed or was overtaken.
   */
  async load(keepExpansion: boolean): Promise<boolean> {
    const generation = ++this.#generation;
    const remembered = keepExpansion ? [...this.#expanded] : [];
    this.#loading = true;
    this.#error = null;
    this.#changed(false);
    const result = await settled(getTree(this.projectId));
    if (this.#disposed || generation !== this.#generation) return false;
    this.#loading = false;
    if (result.status === "error") {
      console.error("Failed to load tree:", result.error);
      this.#error = failureMessage(result);
      this.#changed(false);
      return false;
    }
    this.#index = buildTreeIndex(result.data);
    if (keepExpansion) this.#expanded = existingFolders(this.#index, remembered);
    if (this.#selected !== null && !this.#index.idByPath.has(this.#selected)) this.#selected = null;
    this.#changed(false);
    return true;
  }

  /**
   * The first load of the project and, once, the stored view state: its folders are
   * opened and its file, when it still exists, is selected and returned for opening.
   * Saving starts 1000 ms after the folders were reopened. Only the first caller
   * receives the file; later callers (a second panel) get null.
   */
  open(): Promise<RestoredFile> {
    if (this.#opening !== null) return Promise.resolve(null);
    this.#opening = this.#restore();
    return this.#opening;
  }

  /** A failed first load leaves the restore for the next successful one (Retry). */
  async retry(): Promise<RestoredFile> {
    if (this.#restored) {
      await this.load(true);
      return null;
    }
    return this.#restore();
  }

  async #restore(): Promise<RestoredFile> {
    if (!(await this.load(false)) || this.#restored || this.#index === null) return null;
    this.#restored = true;
    const index = this.#index;
    let file: RestoredFile = null;
    const stored = await settled(getTreeState(this.projectId));
    if (this.#disposed) return null;
    if (stored.status === "error") {
      console.error("Failed to restore UI state:", stored.error);
    } else if (stored.data !== null) {
      this.#expanded = existingFolders(index, stored.data.expanded_folder_paths ?? []);
      file = restoredFile(index, stored.data.last_selected_file_path);
      if (file !== null) this.#selected = this.#lastKnown = file.data.path;
      this.#changed(false);
    }
    this.#allowTimer = this.#timers.setTimeout(() => {
      this.#savingAllowed = true;
    }, SAVE_SUPPRESSED_AFTER_RESTORE_MS);
    return file;
  }

  toggle(path: string): void {
    const next = new Set(this.#expanded);
    if (!next.delete(path)) next.add(path);
    this.#expanded = next;
    this.#changed(true);
  }

  expand(path: string): void {
    if (this.#expanded.has(path)) return;
    this.#expanded = new Set(this.#expanded).add(path);
    this.#changed(true);
  }

  select(path: string | null): void {
    if (this.#selected === path) return;
    this.#selected = path;
    if (path !== null && this.#isFile(path)) this.#lastKnown = path;
    this.#changed(true);
  }

  /** Creates a node and reloads keeping the expansion, the parent opened. */
  async create(parentPath: string | null, name: string, nodeType: ItemType): Promise<Result<TreeNode>> {
    const result = await settled(createTreeNode(this.projectId, parentPath, name, nodeType));
    if (result.status === "ok") {
      await this.load(true);
      if (parentPath !== null) this.expand(parentPath);
    }
    return result;
  }

  /**
   * Renames a file or folder and reloads keeping the expansion. The open file at or under
   * it moves along, and so do the saves of every open document there: nothing is written
   * under the old path once the rename has gone through.
   */
  async rename(oldPath: string, newName: string): Promise<Result<TreeNode>> {
    const newPath = childPath(parentPathOf(oldPath), newName);
    const result = await renameWithOpenDocuments(this.projectId, oldPath, newPath, () => settled(updateTreeNode(this.projectId, oldPath, newName)));
    if (result.status === "ok") {
      openFileStore.move(this.projectId, oldPath, newPath);
      await this.load(true);
    }
    return result;
  }

  /** Deletes a node once the writes on their way under it have ended, reloads keeping the expansion and clears the selection. */
  async remove(path: string): Promise<Result<null>> {
    const result = await deleteWithOpenDocuments(this.projectId, path, () => settled(deleteTreeNode(this.projectId, path)));
    if (result.status === "ok") {
      await this.load(true);
      this.select(null);
    }
    return result;
  }

  /**
   * Reloads, keeping the expansion, on "file-tree-refresh", which a change of this
   * project's files by an agent ("mcp-data-changed", domain "files") dispatches.
   */
  follow(): void {
    const refresh = () => void this.load(true);
    this.#unfollow.push(AppEvents.on("files:refresh-tree", refresh));
    listen("mcp-data-changed", (payload) => {
      if (payload.projectId === this.projectId && payload.domain === "files") AppEvents.emit("files:refresh-tree", undefined);
    }).then(
      (off) => {
        if (this.#disposed) off();
        else this.#unfollow.push(off);
      },
      (error: unknown) => console.error("[ProjectSidebarContent] mcpDataChanged registration failed:", error),
    );
  }

  /** Stops timers and listeners and ignores answers still on their way. */
  dispose(): void {
    this.#disposed = true;
    for (const off of this.#unfollow) off();
    this.#unfollow = [];
    this.#timers.clearTimeout(this.#pendingSave);
    this.#timers.clearTimeout(this.#allowTimer);
  }

  #isFile(path: string): boolean {
    const id = this.#index?.idByPath.get(path);
    return id !== undefined && this.#index?.byId.get(id)?.droppable === false;
  }

  #view(): FileTreeSnapshot {
    return { index: this.#index, loading: this.#loading, error: this.#error, expanded: this.#expanded, selectedPath: this.#selected };
  }

  #changed(viewStateChanged: boolean): void {
    this.publish(this.#view());
    if (viewStateChanged && this.#restored) this.#scheduleSave();
  }

  #scheduleSave(): void {
    if (!this.#savingAllowed) return;
    this.#timers.clearTimeout(this.#pendingSave);
    this.#pendingSave = this.#timers.setTimeout(() => {
      this.#pendingSave = null;
      const selectedFile = this.#selected !== null && this.#isFile(this.#selected) ? this.#selected : null;
      const { lastSelectedFilePath, expandedFolderPaths } = saveArguments(selectedFile, this.#lastKnown, this.#expanded);
      void settled(saveTreeState(this.projectId, lastSelectedFilePath, expandedFolderPaths, null)).then((result) => {
        if (result.status === "error") console.error("Failed to save UI state:", result.error);
      });
    }, SAVE_DELAY_MS);
  }
}

let current: { controller: FileTreeController; users: number } | null = null;

/**
 * The controller of the open project for one more view; the last view to let go of
 * it (the project closed) ends it, and another project replaces it.
 */
export function acquireFileTree(projectId: string): FileTreeController {
  if (current?.controller.projectId !== projectId) {
    current?.controller.dispose();
    current = { controller: new FileTreeController(projectId), users: 0 };
    current.controller.follow();
  }
  current.users += 1;
  return current.controller;
}

export function releaseFileTree(controller: FileTreeController): void {
  if (current?.controller !== controller) return;
  current.users -= 1;
  if (current.users > 0) return;
  controller.dispose();
  current = null;
}
