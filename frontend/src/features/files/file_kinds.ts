// Which view a project file opens in, decided by its name alone.
export type FileKind = "image" | "screenplay" | "markdown" | "other";

const IMAGE_EXTENSIONS = [".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".heic"];

export function fileKind(fileName: string): FileKind {
  const lower = fileName.toLowerCase();
  if (IMAGE_EXTENSIONS.some((extension) => lower.endsWith(extension))) return "image";
  if (lower.endsWith(".fountain")) return "screenplay";
  if (lower.endsWith(".md")) return "markdown";
  return "other";
}
