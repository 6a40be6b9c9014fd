// The read-aloud hook of the chat panel: one reader per panel, driven by the engine's notices.
import { useEffect, useState, useSyncExternalStore } from "react";
import { useNativeEvent } from "../../ipc/use_native_event";
import { detectPlatform, type Platform } from "../shell/platform";
import { ReadAloud, type ReadAloudState } from "./read_aloud";

export interface Tts extends ReadAloudState {
  speak: (messageId: string, text: string) => Promise<void>;
}

export function useTts(): Tts {
  const [reader] = useState(() => {
    let platform: Platform | null = null;
    void detectPlatform().then((detected) => {
      platform = detected;
    });
    return new ReadAloud(() => platform);
  });
  useEffect(() => () => reader.dispose(), [reader]);
  useNativeEvent("zarozav-message:status", "read-aloud", (notice) => reader.notice(notice));
  const state = useSyncExternalStore(reader.subscribe, reader.getSnapshot, reader.getSnapshot);
  return { ...state, speak: reader.speak };
}
