// Copying a prompt to the clipboard, with the toast that says whether it worked.
import { writeClipboardText } from "../../ipc/facilities";
import { ToastService } from "../shell/toast_service";

export async function copyPrompt(text: string, write: (text: string) => Promise<void> = writeClipboardText): Promise<boolean> {
  const trimmed = text.trim();
  if (trimmed === "") return false;
  try {
    await write(trimmed);
  } catch (error) {
    console.error("[copyPrompt] clipboard write failed:", error);
    ToastService.show("Couldn't copy the prompt.");
    return false;
  }
  ToastService.show("Prompt copied.");
  return true;
}
