// The file open in a project: named by the navigation state of the route. A route
// without state keeps the open file while the storyboard is shown and closes it on the
// project's own path, so coming back from the storyboard finds the same file.
import { useSyncExternalStore } from "react";
import { EventEmitter } from "../../ipc/event_emitter";
import { isStoryboardPath } from "../frame/editor_mode";
import { isOpenFileState, type OpenFileState } from "./tree_items";

export interface OpenFile extends OpenFileState {
  projectId: string;
}

export function nextOpenFile(current: OpenFile | null, projectId: string, pathname: string, state: unknown): OpenFile | null {
  if (isOpenFileState(state)) return { projectId, filePath: state.filePath, fileName: state.fileName };
  const kept = current?.projectId === projectId ? current : null;
  if (isStoryboardPath(pathname, projectId)) return kept;
  if (pathname === `/project/${encodeURIComponent(projectId)}` || pathname === `/project/${encodeURIComponent(projectId)}/`) return null;
  return kept;
}

class OpenFileStore {
  readonly #events = new EventEmitter<{ changed: undefined }>("OpenFileStore");
  #current: OpenFile | null = null;

  getSnapshot = (): OpenFile | null => this.#current;

  subscribe = (handler: () => void): (() => void) => this.#events.on("changed", handler);

  follow(projectId: string, pathname: string, state: unknown): void {
    const next = nextOpenFile(this.#current, projectId, pathname, state);
    const same = next?.projectId === this.#current?.projectId && next?.filePath === this.#current?.filePath && next?.fileName === this.#current?.fileName;
    if (same) return;
    this.#current = next;
    this.#events.emit("changed", undefined);
  }
}

export const openFileStore = new OpenFileStore();

/** The open file of the given project, or null. */
export function useOpenFile(projectId: string): OpenFile | null {
  const current = useSyncExternalStore(openFileStore.subscribe, openFileStore.getSnapshot, openFileStore.getSnapshot);
  return current?.projectId === projectId ? current : null;
}
