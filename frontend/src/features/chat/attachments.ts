// A project file attached to a message: read through the native side, which checks its
// size and that it is text, and read again at send time so the reply sees its latest words.
import { getProjectFilePath, readFileContentForChat } from "../../bindings/commands";
import type { ContextFilePayload, ProjectFile } from "../../bindings/types";
import { MAX_ATTACHMENT_BYTES } from "./model_choices";

export type ReadAttachment = { status: "ok"; file: ContextFilePayload } | { status: "error"; error: string };

export async function readAttachment(projectId: string, file: Pick<ProjectFile, "path" | "name">): Promise<ReadAttachment> {
  const absolute = await getProjectFilePath(projectId, file.path).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
  if (absolute.status === "error") return absolute;
  const read = await readFileContentForChat(absolute.data).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
  if (read.status === "error") return read;
  const [content, type, size] = read.data;
  return { status: "ok", file: { name: file.name, type, content, size } };
}

/** The text files a search over name and path finds, case-insensitively. */
export function pickableFiles(files: readonly ProjectFile[], query: string): ProjectFile[] {
  const needle = query.trim().toLowerCase();
  return files.filter((file) => file.is_text && (needle === "" || file.name.toLowerCase().includes(needle) || file.path.toLowerCase().includes(needle)));
}

export function tooLarge(file: Pick<ProjectFile, "size">): boolean {
  return file.size > MAX_ATTACHMENT_BYTES;
}
