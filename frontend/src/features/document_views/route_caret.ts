// A file opened from a reply's source names the place to show: the route's state carries
// the source's offset, and each navigation there is a request of its own.
import { useMemo } from "react";
import { useLocation } from "react-router-dom";
import type { CaretRequest } from "../editor/source_offsets";

export function caretRequest(state: unknown, filePath: string, key: string): CaretRequest | null {
  if (typeof state !== "object" || state === null) return null;
  const { filePath: path, charOffset } = state as Record<string, unknown>;
  if (path !== filePath || typeof charOffset !== "number" || !Number.isSafeInteger(charOffset) || charOffset < 0) return null;
  return { byteOffset: charOffset, id: key };
}

/** The place the current route asks this file to show, or null. */
export function useCaretRequest(filePath: string): CaretRequest | null {
  const { state, key } = useLocation();
  return useMemo(() => caretRequest(state, filePath, key), [state, filePath, key]);
}
