// Ctrl+Enter (⌘+Enter on a Mac) anywhere on the page sends the composer's next generation.
import { useEffect } from "react";

export function useSendShortcut(send: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        send();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [send]);
}
