// The shell's facility commands the interface uses. The access table of the main
// window decides each of them on the native side.
import { invoke } from "./native_channel";

/** Opens a URL in the user's browser (the opener admits http, https, mailto and tel). */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

/** Shows one or more files in the file manager. */
export async function revealItemInDir(paths: string | string[]): Promise<void> {
  await invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(paths) ? paths : [paths] });
}

/** Ends the main window; the interface's own close flow runs first. */
export async function destroyWindow(): Promise<void> {
  await invoke("plugin:window|destroy", {});
}

/** Asks the shell to restart the application (after an installed update). */
export async function restartProcess(): Promise<void> {
  await invoke("plugin:process|restart", {});
}

/** Puts text on the system clipboard. */
export async function writeClipboardText(text: string): Promise<void> {
  await invoke("plugin:clipboard-manager|write_text", { text });
}

export type DialogKind = "info" | "warning" | "error";

/** The shell's yes/no question; true for yes (or okLabel), false for no (or cancelLabel) or a dismissed dialog. */
export async function ask(message: string, options: { title: string; kind?: DialogKind; okLabel?: string; cancelLabel?: string }): Promise<boolean> {
  return (await invoke("plugin:dialog|ask", { message, ...options })) === true;
}

export interface OpenDialogOptions {
  title: string;
  filters?: Array<{ name: string; extensions: string[] }>;
  multiple?: boolean;
  directory?: boolean;
}

/** The shell's open-file dialog: the chosen path (or list of paths), null when cancelled. */
export function openDialog(options: OpenDialogOptions): Promise<unknown> {
  return invoke("plugin:dialog|open", { ...options });
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: Array<{ name: string; extensions: string[] }>;
}

/** The shell's save-file dialog: the chosen path, null when cancelled. */
export function saveDialog(options: SaveDialogOptions): Promise<unknown> {
  return invoke("plugin:dialog|save", { ...options });
}

/** The application's version as its configuration states it. */
export async function appVersion(): Promise<string> {
  return (await invoke("plugin:app|version", {})) as string;
}
