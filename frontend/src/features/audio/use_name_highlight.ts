// The shake and tip on a speaker's name field when another view asks the writer to name the
// voice first; it goes after a while or at the next pointer press.
import { useEffect, useState } from "react";
import { AppEvents } from "../../ipc/app_events";

export const HIGHLIGHT_MS = 3000;

export interface NameHighlight {
  shown: boolean;
  hide: () => void;
}

export function useNameHighlight(): NameHighlight {
  const [shown, setShown] = useState(false);
  useEffect(() => AppEvents.on("speaker-form:highlight-name", () => setShown(true)), []);
  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(() => setShown(false), HIGHLIGHT_MS);
    const elsewhere = () => setShown(false);
    document.addEventListener("pointerdown", elsewhere);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("pointerdown", elsewhere);
    };
  }, [shown]);
  return { shown, hide: () => setShown(false) };
}
