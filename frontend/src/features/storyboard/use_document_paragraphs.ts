// The paragraphs of the documents a view shows, read once per document while the view
// lives. A document without editor JSON has none; one that cannot be read stays unknown
// (null), so its shots are labelled without paragraph numbers.
import { useEffect, useRef, useState } from "react";
import { NO_EDITOR_JSON, readDocumentParagraphs, type ParagraphEntry } from "./document_paragraphs";

export type ParagraphsByPath = ReadonlyMap<string, readonly ParagraphEntry[] | null>;

export function useDocumentParagraphs(projectId: string, filePaths: readonly string[]): ParagraphsByPath {
  const [known, setKnown] = useState<ParagraphsByPath>(() => new Map());
  const asked = useRef(new Set<string>());
  const mounted = useRef(true);
  const key = filePaths.join("\u0000");

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Keyed by the joined paths, since callers build a new list on every render.
  useEffect(() => {
    for (const filePath of filePaths) {
      if (asked.current.has(filePath)) continue;
      asked.current.add(filePath);
      void readDocumentParagraphs(projectId, filePath).then((result) => {
        if (!mounted.current) return;
        const entries = result.status === "ok" ? result.data : result.error === NO_EDITOR_JSON ? [] : null;
        if (result.status === "error" && entries === null) console.error(`[paragraphs] reading ${filePath} failed:`, result.error);
        setKnown((current) => new Map(current).set(filePath, entries));
      });
    }
  }, [projectId, key]);

  return known;
}
