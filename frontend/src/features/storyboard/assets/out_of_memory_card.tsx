// The card shown when a render ran out of memory: advice, a retry, and the way to the queue.
import { Button } from "../../../ui/button";
import { sidebarPrefsStore } from "../../frame/sidebar_prefs_store";
import type { ReferenceSheetController } from "./reference_sheet_controller";

export function OutOfMemoryCard({ sheet, retry }: { sheet: ReferenceSheetController; retry: () => void }) {
  return (
    <div className="sb-ws-oom" role="alert">
      <button type="button" className="sb-ws-oom-close" aria-label="Close" title="Close" onClick={() => sheet.dismissOutOfMemory()}>
        ×
      </button>
      <p>Your computer ran out of memory while generating.</p>
      <p>Close other apps and try again, or switch to a faster style.</p>
      <div className="gen-chip-row">
        <Button
          size="sm"
          variant="secondary"
          onClick={() => {
            sheet.dismissOutOfMemory();
            retry();
          }}
        >
          Retry
        </Button>
        <Button
          size="sm"
          variant="ghost"
          onClick={() => {
            sheet.dismissOutOfMemory();
            // The compositions rail holds this version's sheet and its render queue.
            sidebarPrefsStore.update("storyboard", { rightCollapsed: false, rightActiveView: "composition" });
          }}
        >
          Open queue
        </Button>
      </div>
    </div>
  );
}
