// A sample of the default narration voice, spoken by the first speech engine: "loading"
// from the press until the engine says it plays, "playing" until the command returns, and
// nothing heard by a wizard that has closed.
import { useCallback, useEffect, useRef, useState } from "react";
import { zarozavSpeakMessage } from "../../bindings/commands";
import { listen } from "../../ipc/native_channel";

export const PREVIEW_TEXT = "The sun set behind the mountains, casting long shadows across the valley.";
export const PREVIEW_VOICE = "am_michael";

export type PreviewPhase = "idle" | "loading" | "playing";

export function useVoicePreview(): { phase: PreviewPhase; preview: () => void } {
  const [phase, setPhase] = useState<PreviewPhase>("idle");
  const running = useRef(false);
  const mounted = useRef(true);
  const unlisten = useRef<(() => void) | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      unlisten.current?.();
      unlisten.current = null;
    };
  }, []);

  const run = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setPhase("loading");
    try {
      const off = await listen("zarozav-message:status", (notice) => {
        if (notice.phase === "playing" && mounted.current) setPhase("playing");
      });
      if (!mounted.current) return off();
      unlisten.current = off;
      const result = await zarozavSpeakMessage(PREVIEW_TEXT, PREVIEW_VOICE, 1);
      if (result.status === "error") console.error("Voice preview failed:", result.error);
    } catch (error) {
      console.error("Voice preview failed:", error);
    } finally {
      unlisten.current?.();
      unlisten.current = null;
      running.current = false;
      if (mounted.current) setPhase("idle");
    }
  }, []);

  return { phase, preview: () => void run() };
}
