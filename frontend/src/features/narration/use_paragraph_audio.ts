// The narration state of one document: one clip entry per paragraph, the generations this
// page started, and the last failure as a sentence. Every change to the clips goes through here.
import { useCallback, useMemo, useState } from "react";
import {
  deleteParagraphAudio,
  generateParagraphTts,
  syncParagraphAudio,
  updateParagraphText,
  updatePauseAfter,
  type Result,
} from "../../bindings/commands";
import type { ParagraphAudio, ParagraphSyncEntry } from "../../bindings/types";
import { failureMessage, userMessage } from "../shell/error_sentences";
import { acceptGenerated, clearClip, entriesById, markFailed, markRendering, setOverrideText, setPauseAfter, type NarrationMap } from "./narration_entries";

export interface ParagraphAudioState {
  paragraphAudio: NarrationMap;
  generatingIds: ReadonlySet<string>;
  error: string | null;
  syncParagraphs: (paragraphs: ParagraphSyncEntry[]) => Promise<void>;
  generateAudio: (paragraphId: string, text: string, textHash: string, speakerId: string) => Promise<ParagraphAudio | null>;
  updatePauseAfter: (paragraphId: string, seconds: number | null) => Promise<void>;
  updateText: (paragraphId: string, text: string | null) => Promise<void>;
  deleteAudio: (paragraphId: string) => Promise<void>;
}

/** The value of a command, or the sentence of its failure (an error result or a rejection alike). */
async function outcome<T>(call: () => Promise<Result<T>>): Promise<{ ok: true; data: T } | { ok: false; sentence: string }> {
  try {
    const result = await call();
    return result.status === "ok" ? { ok: true, data: result.data } : { ok: false, sentence: failureMessage(result) };
  } catch (error) {
    return { ok: false, sentence: userMessage(error) };
  }
}

export function useParagraphAudio(projectId: string | null, filePath: string | null): ParagraphAudioState {
  const [paragraphAudio, setParagraphAudio] = useState<NarrationMap>({});
  const [generatingIds, setGeneratingIds] = useState<ReadonlySet<string>>(new Set());
  const [error, setError] = useState<string | null>(null);

  const syncParagraphs = useCallback(
    async (paragraphs: ParagraphSyncEntry[]) => {
      if (!projectId || !filePath) return;
      setError(null);
      const result = await outcome(() => syncParagraphAudio(projectId, filePath, paragraphs));
      if (result.ok) setParagraphAudio(entriesById(result.data));
      else setError(result.sentence);
    },
    [projectId, filePath],
  );

  const generateAudio = useCallback(
    async (paragraphId: string, text: string, textHash: string, speakerId: string) => {
      if (!projectId || !filePath) return null;
      setError(null);
      setGeneratingIds((ids) => new Set(ids).add(paragraphId));
      setParagraphAudio((map) => markRendering(map, paragraphId));
      const result = await outcome(() => generateParagraphTts({ projectId, filePath, paragraphId, text, textHash, speakerId }));
      setGeneratingIds((ids) => {
        const next = new Set(ids);
        next.delete(paragraphId);
        return next;
      });
      if (result.ok) {
        setParagraphAudio((map) => acceptGenerated(map, result.data));
        return result.data;
      }
      setError(result.sentence);
      setParagraphAudio((map) => markFailed(map, paragraphId, result.sentence));
      return null;
    },
    [projectId, filePath],
  );

  const pauseAfter = useCallback(
    async (paragraphId: string, seconds: number | null) => {
      if (!projectId || !filePath) return;
      setError(null);
      const result = await outcome(() => updatePauseAfter(projectId, filePath, paragraphId, seconds));
      if (result.ok) setParagraphAudio((map) => setPauseAfter(map, paragraphId, seconds));
      else setError(result.sentence);
    },
    [projectId, filePath],
  );

  const updateText = useCallback(
    async (paragraphId: string, text: string | null) => {
      if (!projectId || !filePath) return;
      setError(null);
      const result = await outcome(() => updateParagraphText(projectId, filePath, paragraphId, text));
      if (result.ok) setParagraphAudio((map) => setOverrideText(map, paragraphId, text));
      else setError(result.sentence);
    },
    [projectId, filePath],
  );

  const deleteAudio = useCallback(
    async (paragraphId: string) => {
      if (!projectId || !filePath) return;
      setError(null);
      const result = await outcome(() => deleteParagraphAudio(projectId, paragraphId, filePath));
      if (result.ok) setParagraphAudio((map) => clearClip(map, paragraphId));
      else setError(result.sentence);
    },
    [projectId, filePath],
  );

  return useMemo(
    () => ({ paragraphAudio, generatingIds, error, syncParagraphs, generateAudio, updatePauseAfter: pauseAfter, updateText, deleteAudio }),
    [paragraphAudio, generatingIds, error, syncParagraphs, generateAudio, pauseAfter, updateText, deleteAudio],
  );
}
