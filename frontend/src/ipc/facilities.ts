// The shell's facility commands the interface uses, as functions; facility_table.ts
// types each call and the main window's access table decides it on the native side.
import { invokeFacility, type AskOptions, type OpenDialogOptions, type SaveDialogOptions } from "./facility_table";

export type { DialogKind, OpenDialogOptions, SaveDialogOptions } from "./facility_table";

/** Opens a URL in the user's browser (the opener admits http, https, mailto and tel). */
export async function openUrl(url: string): Promise<void> {
  await invokeFacility("plugin:opener|open_url", { url });
}

/** Shows one or more files in the file manager. */
export async function revealItemInDir(paths: string | string[]): Promise<void> {
  await invokeFacility("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(paths) ? paths : [paths] });
}

/** Ends the main window; the interface's own close flow runs first. */
export async function destroyWindow(): Promise<void> {
  await invokeFacility("plugin:window|destroy", {});
}

/** Asks the shell to restart the application (after an installed update). */
export async function restartProcess(): Promise<void> {
  await invokeFacility("plugin:process|restart", {});
}

/** Puts text on the system clipboard. */
export async function writeClipboardText(text: string): Promise<void> {
  await invokeFacility("plugin:clipboard-manager|write_text", { text });
}

/** The shell's yes/no question; true for yes (or okLabel), false for no (or cancelLabel) or a dismissed dialog. */
export async function ask(message: string, options: AskOptions): Promise<boolean> {
  return (await invokeFacility("plugin:dialog|ask", { message, ...options })) === true;
}

/** The shell's open-file dialog: the chosen path (or list of paths), null when cancelled. */
export function openDialog(options: OpenDialogOptions): Promise<unknown> {
  return invokeFacility("plugin:dialog|open", { ...options });
}

/** The shell's save-file dialog: the chosen path, null when cancelled. */
export function saveDialog(options: SaveDialogOptions): Promise<unknown> {
  return invokeFacility("plugin:dialog|save", { ...options });
}

/** The application's version as its configuration states it. */
export async function appVersion(): Promise<string> {
  return invokeFacility("plugin:app|version", {});
}
