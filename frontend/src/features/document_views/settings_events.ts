// The window events that tell open views about a settings save.
import type { ProjectSettings } from "../../bindings/types";

export const PAGE_WIDTH_CHANGED = "page-width-changed";
export const PROJECT_SETTINGS_CHANGED = "project-settings-changed";

export interface ProjectSettingsChangedDetail {
  enable_tts: boolean;
  enable_image_gen: boolean;
}

export function announcePageWidth(width: string): void {
  window.dispatchEvent(new CustomEvent(PAGE_WIDTH_CHANGED, { detail: { width } }));
}

/** After a save: the page width (when the row has one), then the switches. */
export function announceSettings(saved: ProjectSettings): void {
  if (saved.editor_page_width !== undefined && saved.editor_page_width !== null) announcePageWidth(saved.editor_page_width);
  const detail: ProjectSettingsChangedDetail = { enable_tts: saved.enable_tts, enable_image_gen: saved.enable_image_gen };
  window.dispatchEvent(new CustomEvent(PROJECT_SETTINGS_CHANGED, { detail }));
}

/** Follows a window event's detail until the returned function is called. */
export function onWindowEvent<T>(name: string, handler: (detail: T) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<T>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
