// The file open in a project: named by the navigation state of the route. A route
// without state keeps the open file while the storyboard is shown and closes it on the
// project's own path, so coming back from the storyboard finds the same file. A rename
// of the file, or of a folder above it, moves the open file without opening it anew.
import { useSyncExternalStore } from "react";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { movedPath } from "../editor/document_moves";
import { isStoryboardPath } from "../frame/editor_mode";
import { fileNameOf } from "../shell/path_names";
import { isOpenFileState, type OpenFileState } from "./tree_items";

export interface OpenFile extends OpenFileState {
  projectId: string;
  /** One opening of a file: opening a file gives a new one, a rename keeps it, so its view stays. */
  openId: number;
}

/** The open file after a navigation; a file opened anew gets `openId`. */
export function nextOpenFile(current: OpenFile | null, projectId: string, pathname: string, state: unknown, openId: number): OpenFile | null {
  const kept = current?.projectId === projectId ? current : null;
  if (isOpenFileState(state)) {
    if (kept?.filePath !== state.filePath) return { projectId, filePath: state.filePath, fileName: state.fileName, openId };
    return kept.fileName === state.fileName ? kept : { ...kept, fileName: state.fileName };
  }
  if (isStoryboardPath(pathname, projectId)) return kept;
  if (pathname === `/project/${encodeURIComponent(projectId)}` || pathname === `/project/${encodeURIComponent(projectId)}/`) return null;
  return kept;
}

class OpenFileStore extends SnapshotStore<OpenFile | null> {
  #openings = 0;

  constructor() {
    super("OpenFileStore", () => null);
  }

  follow(projectId: string, pathname: string, state: unknown): void {
    const next = nextOpenFile(this.state, projectId, pathname, state, this.#openings + 1);
    if (next?.openId === this.#openings + 1) this.#openings += 1;
    this.#set(next);
  }

  /** `from` of the project is now called `to`: the open file at or under it moves along. */
  move(projectId: string, from: string, to: string): void {
    const current = this.state;
    const path = current?.projectId === projectId ? movedPath(current.filePath, from, to) : null;
    if (current !== null && path !== null) this.#set({ ...current, filePath: path, fileName: fileNameOf(path) });
  }

  #set(next: OpenFile | null): void {
    if (next === this.state) return;
    this.publish(next);
  }
}

export const openFileStore = new OpenFileStore();

/** The open file of the given project, or null. */
export function useOpenFile(projectId: string): OpenFile | null {
  const current = useSyncExternalStore(openFileStore.subscribe, openFileStore.getSnapshot, openFileStore.getSnapshot);
  return current?.projectId === projectId ? current : null;
}
