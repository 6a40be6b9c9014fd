// Which sections of the shot workspace the writer folded, kept per project in local
// storage as a map of section id to true (folded) or false (open). A missing or unreadable
// map, or a value that is not a boolean, reads as the section's default.
import { readStoredText, writeStoredText, type TextStorage } from "../stored_text";

export const COLLAPSED_SECTIONS_KEY = "storyboard:shot:collapsed:";

export type CollapsedSections = Readonly<Record<string, boolean>>;

export function readCollapsedSections(storage: TextStorage, projectId: string): CollapsedSections {
  const raw = readStoredText(storage, COLLAPSED_SECTIONS_KEY + projectId);
  if (raw === null) return {};
  try {
    const value: unknown = JSON.parse(raw);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, boolean] => typeof entry[1] === "boolean"));
  } catch {
    return {};
  }
}

export function writeCollapsedSections(storage: TextStorage, projectId: string, sections: CollapsedSections): void {
  writeStoredText(storage, COLLAPSED_SECTIONS_KEY + projectId, JSON.stringify(sections), "shot-workspace");
}
