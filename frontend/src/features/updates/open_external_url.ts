import { openUrl } from "../../ipc/facilities";
import { ToastService } from "../shell/toast_service";
import { checkExternalUrl } from "./link_guard";

/** Opens a checked link in the user's browser; resolves true when it was opened. */
export async function openExternalUrl(url: string, options: { allowedHosts?: string[] } = {}): Promise<boolean> {
  const verdict = checkExternalUrl(url, options.allowedHosts);
  if (!verdict.ok) {
    console.warn(`[external-url] blocked: ${verdict.reason} — ${verdict.summary}`);
    ToastService.show("Blocked an unexpected external link.");
    return false;
  }
  try {
    await openUrl(verdict.url);
    return true;
  } catch (error) {
    console.error("[external-url] open failed:", error);
    return false;
  }
}
