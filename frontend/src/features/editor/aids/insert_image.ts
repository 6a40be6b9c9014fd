// The "Image" command: pick a file, copy it into the project's assets/images folder
// and insert it, shown through its asset URL.
import type { Editor } from "@tiptap/core";
import { copyImageToProject } from "../../../bindings/commands";
import { openDialog } from "../../../ipc/facilities";
import { AppEvents } from "../../../ipc/app_events";
import { ConfirmService } from "../../shell/confirm_service";
import { detectPlatform, type Platform } from "../../shell/platform";
import { projectAssetUrl } from "../image_sources";

export const NO_IMAGE_SELECTED = "No image selected";
const IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "gif", "webp", "svg", "heic"];

/** A picked path as the copy command wants it: a file URL loses its scheme and is decoded. */
export function pickedPath(picked: string, platform: Platform): string {
  if (!picked.startsWith("file://")) return picked;
  let path = decodeURIComponent(picked.slice("file://".length));
  if (platform === "ios" && path.startsWith("localhost/")) path = path.slice("localhost".length);
  return path;
}

async function pickImage(platform: Platform): Promise<string> {
  const picked = await openDialog({
    title: "Select an image to insert",
    multiple: false,
    directory: false,
    ...(platform === "ios" ? {} : { filters: [{ name: "Images", extensions: IMAGE_EXTENSIONS }] }),
  });
  if (typeof picked !== "string" || picked === "") throw new Error(NO_IMAGE_SELECTED);
  return pickedPath(picked, platform);
}

async function copyIntoProject(projectId: string, sourcePath: string): Promise<string> {
  try {
    const copied = await copyImageToProject(projectId, sourcePath);
    if (copied.status === "error") throw new Error(copied.error);
    return await projectAssetUrl(projectId, copied.data);
  } catch (error) {
    console.error("Failed to copy image to project:", error);
    throw new Error(`Failed to copy image: ${error instanceof Error ? error.message : String(error)}`);
  }
}

export async function insertImage(editor: Editor, projectId: string | undefined): Promise<void> {
  if (projectId === undefined || projectId === "") {
    void ConfirmService.tell("Image", "Cannot insert image: No project is currently open");
    return;
  }
  try {
    const platform = await detectPlatform();
    const src = await copyIntoProject(projectId, await pickImage(platform));
    editor.chain().focus().setImage({ src }).run();
    AppEvents.emit("files:refresh-tree", undefined);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    if (message === NO_IMAGE_SELECTED) return;
    console.error("Failed to insert image:", error);
    void ConfirmService.tell("Image", `Failed to insert image: ${message}`);
  }
}
