// Editor mode rules of a project, kept apart from React so they can be tested as tables.
import type { EditorMode } from "./sidebar_prefs";

export const LAST_MODE_KEY_PREFIX = "lastEditorMode_";

/** The project id: the second path segment of a path under "/project/". */
export function projectIdFromPath(pathname: string): string | null {
  const segments = pathname.split("/");
  if (segments[1] !== "project") return null;
  const id = segments[2];
  return id === undefined || id === "" ? null : decodeURIComponent(id);
}

export function isStoryboardPath(pathname: string, projectId: string): boolean {
  const base = `/project/${encodeURIComponent(projectId)}/storyboard`;
  return pathname === base || pathname.startsWith(`${base}/`);
}

/** The remembered mode of a project on opening: "text" unless "audio" is stored. */
export function rememberedMode(stored: string | null): EditorMode {
  return stored === "audio" ? "audio" : "text";
}

export function effectiveMode(pathname: string, projectId: string | null, remembered: EditorMode): EditorMode {
  if (projectId !== null && isStoryboardPath(pathname, projectId)) return "storyboard";
  return remembered;
}

/** Where a project opens: its storyboard when that was its last mode. */
export function projectOpenPath(projectId: string, storedLastMode: string | null): string {
  const base = `/project/${encodeURIComponent(projectId)}`;
  return storedLastMode === "storyboard" ? `${base}/storyboard` : base;
}

/** Opening a file that is not Markdown switches the mode back to text. */
export function modeAfterOpeningFile(mode: EditorMode, fileName: string): EditorMode {
  return fileName.endsWith(".md") ? mode : "text";
}

export interface ObservedMode {
  projectId: string;
  mode: EditorMode;
}

/**
 * The mode to store as a project's last one, or null: a change within a project is
 * stored; the first look at a project is stored only when it is storyboard.
 */
export function modeToStore(previous: ObservedMode | null, projectId: string, mode: EditorMode): EditorMode | null {
  if (previous === null || previous.projectId !== projectId) return mode === "storyboard" ? mode : null;
  return previous.mode !== mode ? mode : null;
}
