// Stored documents name their images by project-relative path; the editor shows them
// through asset-protocol URLs of this machine.
import { getProjectFilePath } from "../../bindings/commands";
import { assetUrl } from "../../ipc/asset_url";
import { isAssetUrl, relativeImagePath } from "./markdown/asset_paths";
import type { JsonNode } from "./markdown/editor_json";

/** The display URL of a project-relative path. */
export async function projectAssetUrl(projectId: string, relativePath: string): Promise<string> {
  const result = await getProjectFilePath(projectId, relativePath);
  if (result.status === "error") throw new Error(result.error);
  return assetUrl(result.data);
}

async function resolveImage(node: JsonNode, projectId: string): Promise<JsonNode> {
  const src = node.attrs?.src;
  if (typeof src !== "string") return node;
  const withSrc = (resolved: string): JsonNode => ({ ...node, attrs: { ...node.attrs, src: resolved } });
  if (src.startsWith("assets/")) {
    try {
      return withSrc(await projectAssetUrl(projectId, src));
    } catch (error) {
      console.error(`Failed to convert image path "${src}":`, error);
      return node;
    }
  }
  if (isAssetUrl(src)) {
    const relative = relativeImagePath(src);
    if (relative === null) return node;
    try {
      return withSrc(await projectAssetUrl(projectId, relative));
    } catch (error) {
      console.error(`Failed to reconstruct asset URL from "${src}":`, error);
      return node;
    }
  }
  return node;
}

/** The document with every image source pointing at this machine's copy of the file. */
export async function resolveImageSources(node: JsonNode, projectId: string): Promise<JsonNode> {
  if (node.type === "image") return resolveImage(node, projectId);
  if (node.content === undefined) return node;
  return { ...node, content: await Promise.all(node.content.map((child) => resolveImageSources(child, projectId))) };
}
