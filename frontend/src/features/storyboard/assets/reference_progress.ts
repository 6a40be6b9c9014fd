// The latest progress of an asset version's reference renders; a terminal stage clears it.
import { useEffect, useState } from "react";
import type { ComfyProgress } from "../../../bindings/types";
import { listen } from "../../../ipc/native_channel";
import { isTerminalStage } from "../generation/render_progress";

export function nextReferenceProgress(current: ComfyProgress | null, event: ComfyProgress, versionId: string): ComfyProgress | null {
  if (event.assetVersionId !== versionId) return current;
  return isTerminalStage(event.stage) ? null : event;
}

export function useReferenceProgress(versionId: string | null): ComfyProgress | null {
  const [progress, setProgress] = useState<ComfyProgress | null>(null);
  useEffect(() => {
    setProgress(null);
    if (versionId === null) return;
    let off: (() => void) | null = null;
    let live = true;
    listen("comfy-progress", (event) => setProgress((current) => nextReferenceProgress(current, event, versionId))).then(
      (unlisten) => {
        if (live) off = unlisten;
        else unlisten();
      },
      (error: unknown) => console.error("[ReferenceProgress] comfy-progress registration failed:", error),
    );
    return () => {
      live = false;
      off?.();
    };
  }, [versionId]);
  return progress;
}
