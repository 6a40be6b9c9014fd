// Local storage that may refuse: a key that cannot be read reads as absent, and a value
// that cannot be kept is only warned about under the caller's tag.
export type TextStorage = Pick<globalThis.Storage, "getItem" | "setItem">;

/** The page's local storage, looked up on every call; where there is none, each call throws and reads as absent. */
export const pageStorage: TextStorage = {
  getItem: (key) => localStorage.getItem(key),
  setItem: (key, value) => localStorage.setItem(key, value),
};

export function readStoredText(storage: TextStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStoredText(storage: TextStorage, key: string, value: string, tag: string): void {
  try {
    storage.setItem(key, value);
  } catch (error) {
    console.warn(`[${tag}] could not keep ${key}:`, error);
  }
}
