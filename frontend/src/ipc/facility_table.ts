// The shell's own facilities the page calls (opener, window, process, clipboard, dialog,
// app, updater), each named once with the arguments it takes and what it answers, so a
// facility call is typed the way the generated commands are. The main window's access
// table decides each of them on the native side.
import { invoke } from "./native_channel";

export type DialogKind = "info" | "warning" | "error";

// Type aliases, not interfaces: only an alias passes as invoke's Record<string, unknown> of arguments.

/** The yes/no question's wording beside its message. */
export type AskOptions = {
  title: string;
  kind?: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
};

export type OpenDialogOptions = {
  title: string;
  filters?: Array<{ name: string; extensions: string[] }>;
  multiple?: boolean;
  directory?: boolean;
};

export type SaveDialogOptions = {
  title?: string;
  defaultPath?: string;
  filters?: Array<{ name: string; extensions: string[] }>;
};

/**
 * Each facility's arguments and answer. An answer the page checks field by field (a
 * chosen path, the updater's offer) stays unknown here; its reader does the checking.
 */
interface FacilityTable {
  "plugin:opener|open_url": { args: { url: string }; result: null };
  "plugin:opener|reveal_item_in_dir": { args: { paths: string[] }; result: null };
  "plugin:window|destroy": { args: Record<string, never>; result: null };
  "plugin:process|restart": { args: Record<string, never>; result: null };
  "plugin:clipboard-manager|write_text": { args: { text: string }; result: null };
  "plugin:dialog|ask": { args: { message: string } & AskOptions; result: boolean };
  "plugin:dialog|open": { args: OpenDialogOptions; result: unknown };
  "plugin:dialog|save": { args: SaveDialogOptions; result: unknown };
  "plugin:app|version": { args: Record<string, never>; result: string };
  "plugin:updater|check": { args: { target?: string }; result: unknown };
  "plugin:updater|download_and_install": { args: { version: string; progressEvent: string }; result: null };
}

export type FacilityName = keyof FacilityTable;
export type FacilityArgs<K extends FacilityName> = FacilityTable[K]["args"];
export type FacilityResult<K extends FacilityName> = FacilityTable[K]["result"];

/** Calls one facility; resolves and rejects as invoke does. */
export function invokeFacility<K extends FacilityName>(name: K, args: FacilityArgs<K>): Promise<FacilityResult<K>> {
  // The table states what the shell answers for this name.
  return invoke(name, args) as Promise<FacilityResult<K>>;
}
