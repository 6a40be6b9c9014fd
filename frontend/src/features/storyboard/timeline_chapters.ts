// Which chapters the Shots view lays out: documents with shots in the order the store
// received them, then the chapters the writer added by name; and the two lists the view
// keeps in local storage.
import type { ProjectFile, StoryboardShot } from "../../bindings/types";

export interface Chapter {
  name: string;
  filePath: string;
}

export const ADDED_CHAPTERS_KEY = "storyboard.timeline.sections.";
export const COLLAPSED_CHAPTERS_KEY = "storyboard.timeline.collapsed.";

export interface NameStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const isAnchored = (shot: StoryboardShot): boolean => shot.status === "anchored";

const baseName = (path: string): string => path.split("/").pop() ?? path;

/** The name without its extension. */
export function chapterTitle(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export function chaptersShown(shotsByFilePath: ReadonlyMap<string, readonly StoryboardShot[]>, textFiles: readonly ProjectFile[], added: readonly string[]): Chapter[] {
  const chapters: Chapter[] = [];
  const shownNames = new Set<string>();
  for (const [filePath, shots] of shotsByFilePath) {
    if (!shots.some(isAnchored)) continue;
    const name = textFiles.find((file) => file.path === filePath)?.name ?? baseName(filePath);
    if (shownNames.has(name)) continue;
    shownNames.add(name);
    chapters.push({ name, filePath });
  }
  for (const name of added) {
    if (shownNames.has(name)) continue;
    const file = textFiles.find((candidate) => candidate.name === name);
    if (file === undefined) continue;
    shownNames.add(name);
    chapters.push({ name, filePath: file.path });
  }
  return chapters;
}

/** A stored list of strings; anything unreadable is an empty list and non-strings are dropped. */
export function readStoredList(storage: NameStorage, key: string): string[] {
  const raw = storage.getItem(key);
  if (raw === null) return [];
  try {
    const value: unknown = JSON.parse(raw);
    return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
  } catch {
    return [];
  }
}

export function writeStoredList(storage: NameStorage, key: string, list: readonly string[]): void {
  storage.setItem(key, JSON.stringify(list));
}
