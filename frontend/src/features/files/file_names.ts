// The one rule for names of files and folders typed into any form. A name with a special
// character (a path separator among them) or a reserved device name gets the one sentence
// about special characters; the few names only the native side refuses are refused here
// first with the native side's own sentence, so a person reads the same words whichever
// side stops them.
export const INVALID_NAME_ALERT = "Invalid file name. Please avoid special characters.";

export type NameCheck = { kind: "empty" } | { kind: "refused"; sentence: string } | { kind: "ok"; name: string };

const FORBIDDEN = /[<>:"|?*/\\]/;
const RESERVED = /^(con|prn|aux|nul|com\d|lpt\d)$/i;
const STUDIO_DIR = ".studio";

/**
 * Checks a typed name for a node inside `parentPath` (null at the project's top).
 * The name is trimmed; a trimmed empty name is "empty", which each form handles its way.
 */
export function checkNodeName(typed: string, parentPath: string | null): NameCheck {
  const name = typed.trim();
  if (name === "") return { kind: "empty" };
  if (name === "." || name === "..") {
    return { kind: "refused", sentence: `Invalid name '${name}'` };
  }
  if (parentPath === null && name === STUDIO_DIR) {
    return { kind: "refused", sentence: `Invalid path '${name}': '.studio' is reserved` };
  }
  if (FORBIDDEN.test(name) || RESERVED.test(name)) return { kind: "refused", sentence: INVALID_NAME_ALERT };
  return { kind: "ok", name };
}

export type FileFormat = "markdown" | "plain" | "fountain";

export const FILE_FORMATS: Array<{ id: FileFormat; label: string; extension: string }> = [
  { id: "markdown", label: "Markdown (.md)", extension: ".md" },
  { id: "plain", label: "Plain (.txt)", extension: ".txt" },
  { id: "fountain", label: "Script (.fountain)", extension: ".fountain" },
];

/** A file name without any "." gets the format's extension; one with a dot stays as typed. */
export function withFormatExtension(name: string, format: FileFormat): string {
  if (name.includes(".")) return name;
  const extension = FILE_FORMATS.find((f) => f.id === format)?.extension ?? ".md";
  return name + extension;
}
