// Sidebar preferences: one record per editor mode, persisted under "sidebarPrefs".
export type EditorMode = "text" | "audio" | "storyboard";
export type PanelId = "chat" | "scratch" | "audio" | "composition";

export interface SidebarPrefs {
  rightWidth: number;
  rightCollapsed: boolean;
  rightActiveView: string;
  leftCollapsed: boolean;
}

export type SidebarPrefsByMode = Record<EditorMode, SidebarPrefs>;

export const SIDEBAR_PREFS_KEY = "sidebarPrefs";
export const LEGACY_WIDTH_KEY = "rightSidebarWidth";
export const LEGACY_COLLAPSED_KEY = "rightSidebarCollapsed";
export const LEGACY_ACTIVE_VIEW_KEY = "rightSidebarActiveView";

export const DEFAULT_SIDEBAR_PREFS: SidebarPrefsByMode = {
  text: { rightWidth: 384, rightCollapsed: false, rightActiveView: "chat", leftCollapsed: false },
  audio: { rightWidth: 384, rightCollapsed: false, rightActiveView: "audio", leftCollapsed: false },
  storyboard: { rightWidth: 384, rightCollapsed: true, rightActiveView: "chat", leftCollapsed: false },
};

export const MODES: EditorMode[] = ["text", "audio", "storyboard"];

/** Right panels of each mode, in rail order; the first is the mode's default. */
export const MODE_PANELS: Record<EditorMode, PanelId[]> = {
  text: ["chat", "scratch"],
  audio: ["audio"],
  storyboard: ["composition", "chat"],
};

export const PANEL_TITLES: Record<PanelId, string> = {
  chat: "Chat",
  scratch: "Scratch Paper",
  audio: "Audio/Text-to-Speech",
  composition: "Compositions",
};

export const MIN_RIGHT_WIDTH = 400;
export const MAX_RIGHT_WIDTH = 1000;
export const RAIL_WIDTH = 64;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Field by field, so one damaged value keeps its default and leaves the rest.
function mergeRecord(base: SidebarPrefs, stored: unknown): SidebarPrefs {
  if (!isRecord(stored)) return { ...base };
  const merged = { ...base };
  if (typeof stored.rightWidth === "number" && Number.isFinite(stored.rightWidth)) merged.rightWidth = stored.rightWidth;
  if (typeof stored.rightCollapsed === "boolean") merged.rightCollapsed = stored.rightCollapsed;
  if (typeof stored.rightActiveView === "string") merged.rightActiveView = stored.rightActiveView;
  if (typeof stored.leftCollapsed === "boolean") merged.leftCollapsed = stored.leftCollapsed;
  return merged;
}

/** Merges a stored "sidebarPrefs" text over the defaults; invalid JSON gives the defaults. */
export function parseSidebarPrefs(text: string | null): SidebarPrefsByMode {
  let stored: unknown = null;
  if (text !== null) {
    try {
      stored = JSON.parse(text);
    } catch {
      stored = null;
    }
  }
  const byMode = isRecord(stored) ? stored : {};
  return {
    text: mergeRecord(DEFAULT_SIDEBAR_PREFS.text, byMode.text),
    audio: mergeRecord(DEFAULT_SIDEBAR_PREFS.audio, byMode.audio),
    storyboard: mergeRecord(DEFAULT_SIDEBAR_PREFS.storyboard, byMode.storyboard),
  };
}

export interface PrefsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/**
 * Reads the preferences. When "sidebarPrefs" is absent the older single-mode keys feed
 * the text mode, are removed, and the result is written at once.
 */
export function loadSidebarPrefs(storage: PrefsStorage): SidebarPrefsByMode {
  const stored = storage.getItem(SIDEBAR_PREFS_KEY);
  if (stored !== null) return parseSidebarPrefs(stored);
  const prefs = parseSidebarPrefs(null);
  const width = storage.getItem(LEGACY_WIDTH_KEY);
  const collapsed = storage.getItem(LEGACY_COLLAPSED_KEY);
  const active = storage.getItem(LEGACY_ACTIVE_VIEW_KEY);
  if (width !== null) {
    const parsed = Number.parseInt(width, 10);
    prefs.text.rightWidth = Number.isFinite(parsed) ? parsed : 384;
  }
  if (collapsed !== null) prefs.text.rightCollapsed = collapsed === "true";
  if (active !== null) prefs.text.rightActiveView = active;
  storage.removeItem(LEGACY_WIDTH_KEY);
  storage.removeItem(LEGACY_COLLAPSED_KEY);
  storage.removeItem(LEGACY_ACTIVE_VIEW_KEY);
  storage.setItem(SIDEBAR_PREFS_KEY, JSON.stringify(prefs));
  return prefs;
}

/** The panel to show: the stored one if the mode offers it, else the mode's default. */
export function activePanelFor(mode: EditorMode, stored: string): PanelId {
  const panels = MODE_PANELS[mode];
  const offered = panels.find((panel) => panel === stored);
  return offered ?? panels[0] ?? "chat";
}

/** The width while dragging: window width minus pointer x, clamped. */
export function dragWidth(windowWidth: number, pointerX: number): number {
  return Math.min(MAX_RIGHT_WIDTH, Math.max(MIN_RIGHT_WIDTH, windowWidth - pointerX));
}
