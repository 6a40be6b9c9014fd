// The sidebar preferences of every mode, written to local storage on each change.
import { SnapshotStore } from "../../ipc/snapshot_store";
import { loadSidebarPrefs, SIDEBAR_PREFS_KEY, type EditorMode, type SidebarPrefs, type SidebarPrefsByMode } from "./sidebar_prefs";

class SidebarPrefsStore extends SnapshotStore<SidebarPrefsByMode> {
  constructor() {
    super("SidebarPrefsStore", () => loadSidebarPrefs(localStorage));
  }

  update(mode: EditorMode, change: Partial<SidebarPrefs>): void {
    const current = this.getSnapshot();
    const next = { ...current, [mode]: { ...current[mode], ...change } };
    localStorage.setItem(SIDEBAR_PREFS_KEY, JSON.stringify(next));
    this.publish(next);
  }
}

export const sidebarPrefsStore = new SidebarPrefsStore();
