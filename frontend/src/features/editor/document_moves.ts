// Open documents follow a rename of their file or of a folder above it. While the file is
// renamed their writes wait (a write already on its way lands first, under the old name,
// and the rename takes it along); once the rename has gone through they go to the new
// path, so nothing written after it makes the old file again. A delete waits in the same way
// for the writes on their way and holds those that start meanwhile; once it has gone through,
// the documents it removed drop what they had not written, so no save or retry makes the file again.
import type { Result } from "../../bindings/commands";

/** The saving of one open document, as a rename reaches it. */
export interface MovableDocument {
  readonly projectId: string;
  /** Where the document is written now. */
  readonly filePath: string;
  /**
   * Holds the writes that have not started until `renamed` settles, and sends them to
   * `newPath` when it is true. Resolves once the writes already started have ended.
   */
  holdWrites(renamed: Promise<boolean>, newPath: string): Promise<void>;
  /** Resolves once the writes queued so far have ended. */
  whenWritten(): Promise<void>;
  /**
   * Holds the writes that have not started until `deleted` settles; when it is true the file is
   * gone, and they, the edits not written yet and the retries of those that failed are dropped.
   * Resolves once the writes already started have ended.
   */
  dropWritesAfter(deleted: Promise<boolean>): Promise<void>;
}

const documents = new Set<MovableDocument>();

/** Returns the function that takes the document out again. */
export function registerMovableDocument(document: MovableDocument): () => void {
  documents.add(document);
  return () => documents.delete(document);
}

/** Where `path` is once `from` is called `to`: `to` itself, the same place inside the renamed folder, or null when the rename leaves it where it is. */
export function movedPath(path: string, from: string, to: string): string | null {
  if (path === from) return to;
  return path.startsWith(`${from}/`) ? to + path.slice(from.length) : null;
}

// Runs `change` while the writes of the open documents it reaches that have not started wait,
// once the writes already started have ended; `hold` is told whether the change went through.
async function whileHeld<T>(hold: (settled: Promise<boolean>) => Promise<void>[], change: () => Promise<Result<T>>): Promise<Result<T>> {
  let settle: (done: boolean) => void = () => {};
  const settled = new Promise<boolean>((resolve) => (settle = resolve));
  const started = hold(settled);
  let result: Result<T> | null = null;
  try {
    await Promise.all(started);
    result = await change();
    return result;
  } finally {
    settle(result?.status === "ok");
  }
}

/** Renames `from` to `to` with `rename`, holding the writes of the open documents it moves around it. */
export function renameWithOpenDocuments<T>(projectId: string, from: string, to: string, rename: () => Promise<Result<T>>): Promise<Result<T>> {
  return whileHeld(
    (renamed) =>
      [...documents].flatMap((document) => {
        const target = document.projectId === projectId ? movedPath(document.filePath, from, to) : null;
        return target === null ? [] : [document.holdWrites(renamed, target)];
      }),
    rename,
  );
}

/** Deletes `path` (the empty path: the whole project) with `remove` once the writes already on their way of the open documents at or under it have ended, so none of them lands after the delete and makes the file again; the writes they start meanwhile wait, and once deleted, those documents write nothing they had not written. */
export function deleteWithOpenDocuments<T>(projectId: string, path: string, remove: () => Promise<Result<T>>): Promise<Result<T>> {
  return whileHeld(
    (deleted) =>
      [...documents].flatMap((document) =>
        document.projectId === projectId && (path === "" || movedPath(document.filePath, path, path) !== null) ? [document.dropWritesAfter(deleted)] : [],
      ),
    remove,
  );
}
