// The compiled shot's preview: asked 300 ms after the last change of the compiled form or tier,
// and only the newest answer counts. A failed call keeps the previous preview.
import { useEffect, useRef, useState } from "react";
import { promptkitCompileShotPreview } from "../../../bindings/commands";
import type { ComfyQuality, PkPreview } from "../../../bindings/types";
import { failureMessage } from "../../shell/error_sentences";

export const COMPILE_DELAY_MS = 300;

export interface CompilePreviewState {
  preview: PkPreview | null;
  compiling: boolean;
  error: string | null;
}

export function useCompilePreview(projectId: string, shotJson: string, quality: ComfyQuality | null, enabled: boolean): CompilePreviewState {
  const [state, setState] = useState<CompilePreviewState>({ preview: null, compiling: false, error: null });
  const sequence = useRef(0);
  useEffect(() => {
    if (!enabled) return;
    const asked = ++sequence.current;
    setState((previous) => ({ ...previous, compiling: true }));
    const timer = setTimeout(() => {
      void promptkitCompileShotPreview(projectId, shotJson, quality).then((result) => {
        if (asked !== sequence.current) return;
        if (result.status === "ok") setState({ preview: result.data, compiling: false, error: null });
        else setState((previous) => ({ ...previous, compiling: false, error: `Couldn’t compile this shot. ${failureMessage(result)}` }));
      });
    }, COMPILE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [projectId, shotJson, quality, enabled]);
  return state;
}
