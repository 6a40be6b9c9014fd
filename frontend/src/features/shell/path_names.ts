// The parts of a project path ("/"-separated, as the native side gives them) that views show.

/** The last segment of a path: the name of the file or folder it leads to. */
export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}
