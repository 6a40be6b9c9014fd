// The sidebar preferences of every mode, written to local storage on each change.
import { EventEmitter } from "../../ipc/event_emitter";
import { loadSidebarPrefs, SIDEBAR_PREFS_KEY, type EditorMode, type SidebarPrefs, type SidebarPrefsByMode } from "./sidebar_prefs";

class SidebarPrefsStore {
  readonly #events = new EventEmitter<{ changed: SidebarPrefsByMode }>("SidebarPrefsStore");
  #prefs: SidebarPrefsByMode | null = null;

  getSnapshot = (): SidebarPrefsByMode => {
    this.#prefs ??= loadSidebarPrefs(localStorage);
    return this.#prefs;
  };

  subscribe = (handler: () => void): (() => void) => this.#events.on("changed", handler);

  update(mode: EditorMode, change: Partial<SidebarPrefs>): void {
    const current = this.getSnapshot();
    const next = { ...current, [mode]: { ...current[mode], ...change } };
    this.#prefs = next;
    localStorage.setItem(SIDEBAR_PREFS_KEY, JSON.stringify(next));
    this.#events.emit("changed", next);
  }
}

export const sidebarPrefsStore = new SidebarPrefsStore();
