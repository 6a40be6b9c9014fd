// Narration records for the tests, with only what a case is about spelled out.
import type { ParagraphAudio, Speaker } from "../../../src/bindings/types";

export function entry(paragraphId: string, fields: Partial<ParagraphAudio> = {}): ParagraphAudio {
  return {
    id: `row-${paragraphId}`,
    projectId: "proj",
    filePath: "book.md",
    paragraphId,
    textHash: "00000000",
    status: "pending",
    sortOrder: 0,
    createdAt: "2026-01-01T00:00:00Z",
    updatedAt: "2026-01-01T00:00:00Z",
    ...fields,
  };
}

export function rendered(paragraphId: string, fields: Partial<ParagraphAudio> = {}): ParagraphAudio {
  return entry(paragraphId, {
    status: "rendered",
    audioFilePath: `/audio/${paragraphId}.wav`,
    fileSize: 1000,
    durationSecs: 2,
    wordTimings: "[]",
    renderedAt: "2026-01-01T00:00:00Z",
    ...fields,
  });
}

export function speaker(id: string, name: string, color: string | null = "#aa3344"): Speaker {
  return { id, projectId: "proj", name, color, createdAt: "2026-01-01T00:00:00Z", updatedAt: "2026-01-01T00:00:00Z" };
}

/** A document snapshot as the rich-text editor stores it, from top-level nodes. */
export function doc(...content: unknown[]): string {
  return JSON.stringify({ type: "doc", content });
}

export function para(id: string | null, ...texts: string[]): unknown {
  return { type: "paragraph", attrs: { id }, content: texts.map((text) => ({ type: "text", text })) };
}

export function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void; reject: (error: unknown) => void } {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
