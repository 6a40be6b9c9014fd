// The rules of a file's metadata that need no window: handles, custom field names,
// list values, what one field save sends and which files its references name.
import type { FieldType, FileReference, HandleInfo, MetadataField } from "../../bindings/types";

export const SYSTEM_HANDLE_FIELD = "__system_handle__";
export const MAX_HANDLE_LENGTH = 50;

/** The sentence for a handle that fails the local rules, or null; the uniqueness check is the native side's. */
export function handleRuleError(handle: string): string | null {
  if (!/^[A-Za-z0-9_-]+$/.test(handle)) return "Handle must contain only letters, numbers, hyphens, and underscores";
  if (handle.length > MAX_HANDLE_LENGTH) return "Handle must be 50 characters or less";
  return null;
}

/** The sentence for a field name that fails, or null. */
export function fieldNameError(name: string): string | null {
  if (name.trim() === "") return "Field name is required";
  if (!/^[A-Za-z0-9_]+$/.test(name.trim())) return "Field name must contain only letters, numbers, and underscores";
  return null;
}

/** The fields listed as custom: all but the handle's own. */
export function customFields(fields: MetadataField[]): MetadataField[] {
  return fields.filter((field) => field.field_name !== SYSTEM_HANDLE_FIELD);
}

/** The handles of a list field; unreadable or non-array JSON is an empty list. */
export function listValue(json: string | null | undefined): string[] {
  if (json === null || json === undefined) return [];
  try {
    const parsed: unknown = JSON.parse(json);
    return Array.isArray(parsed) ? parsed.filter((entry): entry is string => typeof entry === "string") : [];
  } catch {
    return [];
  }
}

export type FieldValue = { type: "string"; text: string } | { type: "number"; text: string } | { type: "list"; handles: string[] };

/** A typed number; 0 when it cannot be read. */
export function numberValue(typed: string): number {
  const value = Number.parseFloat(typed);
  return Number.isFinite(value) ? value : 0;
}

/** The three value arguments of a field save: exactly one is set, by the field's type. */
export function fieldSaveValues(value: FieldValue): { fieldType: FieldType; valueText: string | null; valueNumber: number | null; valueJson: string | null } {
  switch (value.type) {
    case "string":
      return { fieldType: "string", valueText: value.text, valueNumber: null, valueJson: null };
    case "number":
      return { fieldType: "number", valueText: null, valueNumber: numberValue(value.text), valueJson: null };
    case "list":
      return { fieldType: "list", valueText: null, valueNumber: null, valueJson: JSON.stringify(value.handles) };
  }
}

/** What leaving the handle field asks before saving, or null when it asks nothing. */
export function handleChangeQuestion(saved: string | null, typed: string): string | null {
  if (saved === null || saved === "") return null;
  if (typed === "") return `Are you sure you want to remove the handle "${saved}"? This action cannot be undone.`;
  if (typed !== saved) return `Are you sure you want to change the handle from "${saved}" to "${typed}"? Any references using @${saved} will need to be updated manually.`;
  return null;
}

/** "1.5 KB", "12 B", "3.2 MB". */
export function storageSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** The folder part of a path, "" at the top. */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? "" : path.slice(0, slash);
}

/** One file a reference names, with the text around the mention. */
export interface ReferenceEntry {
  id: string;
  filePath: string;
  context: string | null;
}

/** The file a mention names: the file of a handle (handles are unique ignoring case), else the path as written. */
export function mentionedFile(target: string, handles: readonly HandleInfo[]): string {
  const lower = target.toLowerCase();
  return handles.find((entry) => entry.handle.toLowerCase() === lower)?.filePath ?? target;
}

// The first entry of each file, in order.
function onePerFile(entries: ReferenceEntry[]): ReferenceEntry[] {
  const seen = new Set<string>();
  return entries.filter((entry) => {
    if (seen.has(entry.filePath)) return false;
    seen.add(entry.filePath);
    return true;
  });
}

/**
 * The two lists of the metadata dialog. Mentions are stored as written, by handle or by path,
 * so a file is referenced by the rows that name its path and those that name its handle, and
 * a mention by handle names the handle's file; each file is listed once.
 */
export function referenceLists(
  incoming: readonly FileReference[],
  outgoing: readonly FileReference[],
  handles: readonly HandleInfo[],
): { referencedBy: ReferenceEntry[]; references: ReferenceEntry[] } {
  const entry = (reference: FileReference, filePath: string): ReferenceEntry => ({ id: reference.id, filePath, context: reference.context ?? null });
  return {
    referencedBy: onePerFile(incoming.map((reference) => entry(reference, reference.source_file))),
    references: onePerFile(outgoing.map((reference) => entry(reference, mentionedFile(reference.target_file, handles)))),
  };
}
