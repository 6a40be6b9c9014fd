// Open documents follow a rename of their file or of a folder above it. While the file is
// renamed their writes wait (a write already on its way lands first, under the old name,
// and the rename takes it along); once the rename has gone through they go to the new
// path, so nothing written after it makes the old file again. A delete waits in the same way
// for the writes on their way; once it has gone through, the documents it removed drop what
// they had not written yet, so no timed save or retry makes the file again.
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
  /** The file is gone: the edits not written yet are dropped, and so are the retries of those that failed. */
  dropWrites(): void;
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

/** Renames `from` to `to` with `rename`, holding the writes of the open documents it moves around it. */
export async function renameWithOpenDocuments<T>(projectId: string, from: string, to: string, rename: () => Promise<Result<T>>): Promise<Result<T>> {
  let settle: (renamed: boolean) => void = () => {};
  const renamed = new Promise<boolean>((resolve) => (settle = resolve));
  const started = [...documents].flatMap((document) => {
    const target = document.projectId === projectId ? movedPath(document.filePath, from, to) : null;
    return target === null ? [] : [document.holdWrites(renamed, target)];
  });
  let result: Result<T> | null = null;
  try {
    await Promise.all(started);
    result = await rename();
    return result;
  } finally {
    settle(result?.status === "ok");
  }
}

/** Deletes `path` with `remove` once the writes already on their way of the open documents at or under it have ended, so none of them lands after the delete and makes the file again; once deleted, those documents write nothing they had not sent. */
export async function deleteWithOpenDocuments<T>(projectId: string, path: string, remove: () => Promise<Result<T>>): Promise<Result<T>> {
  const under = () => [...documents].filter((document) => document.projectId === projectId && movedPath(document.filePath, path, path) !== null);
  await Promise.allSettled(under().map((document) => document.whenWritten()));
  const result = await remove();
  if (result.status === "ok") for (const document of under()) document.dropWrites();
  return result;
}
