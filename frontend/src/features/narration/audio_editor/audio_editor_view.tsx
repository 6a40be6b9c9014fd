// The audio mode of a document: a column of paragraph cards, each with its narration clip,
// and the rendered clips handed to the play-all player as its queue.
import { Fragment, startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { AppEvents } from "../../../ipc/app_events";
import { Alert } from "../../../ui/alert";
import { paragraphTextHash } from "../../editor/paragraph_hash";
import { ViewLoading } from "../../../ui/view_states";
import { playAllPlayer } from "../../audio/play_all_player";
import { speakerService } from "../../audio/speaker_service";
import { useProjectSpeakers } from "../project_speakers";
import { useParagraphAudio } from "../use_paragraph_audio";
import { documentParagraphs } from "./document_paragraphs";
import { playAllTracks } from "./narration_rules";
import { NewParagraphCard } from "./new_paragraph_card";
import { ParagraphCard, type CardActions } from "./paragraph_card";
import { PauseRow } from "./pause_row";
import "./audio_editor.css";

export const FIRST_CARDS = 10;
export const MORE_CARDS = 5;
export const SCROLL_RETRY_MS = 100;

export interface AudioEditorViewProps {
  projectId: string;
  filePath: string;
  tiptapJson: string | null;
  onInsertParagraph: (afterParagraphId: string, text: string) => void;
  onSplitParagraph?: (paragraphId: string, parts: string[]) => void;
}

export function AudioEditorView({ projectId, filePath, tiptapJson, onInsertParagraph, onSplitParagraph }: AudioEditorViewProps) {
  const paragraphs = useMemo(() => documentParagraphs(tiptapJson), [tiptapJson]);
  const narration = useParagraphAudio(projectId, filePath);
  const speakers = useProjectSpeakers(projectId);
  const [ready, setReady] = useState(false);
  const [playingId, setPlayingId] = useState<string | null>(null);
  const [openInserts, setOpenInserts] = useState<ReadonlySet<string>>(new Set());
  const [cardCount, setCardCount] = useState(0);
  const list = useRef<HTMLDivElement>(null);
  const marker = useRef<HTMLDivElement>(null);

  const { syncParagraphs, generateAudio, updateText, deleteAudio, updatePauseAfter, paragraphAudio } = narration;

  useEffect(() => {
    if (paragraphs.length === 0) {
      setReady(true);
      return undefined;
    }
    let current = true;
    void (async () => {
      const entries = await Promise.all(paragraphs.map(async ({ id, text }) => ({ paragraphId: id, textHash: await paragraphTextHash(text) })));
      if (!current) return;
      await syncParagraphs(entries);
      if (current) setReady(true);
    })();
    return () => {
      current = false;
    };
  }, [paragraphs, syncParagraphs]);

  useEffect(() => {
    setCardCount((count) => Math.max(count, Math.min(FIRST_CARDS, paragraphs.length)));
  }, [paragraphs.length]);

  useEffect(() => {
    playAllPlayer.setTracks(playAllTracks(paragraphs, paragraphAudio));
  }, [paragraphs, paragraphAudio]);
  useEffect(
    () => () => {
      playAllPlayer.stop();
      playAllPlayer.setTracks([]);
    },
    [],
  );

  useEffect(
    () =>
      AppEvents.on("audio:play-all-state", (state) => {
        setPlayingId(state.active || state.paused ? playAllPlayer.getPlayingId() : null);
      }),
    [],
  );

  useEffect(() => {
    if (playingId === null) return undefined;
    const scroll = () => {
      const card = list.current?.querySelector<HTMLElement>(`[data-lane-id="${CSS.escape(playingId)}"]`);
      card?.scrollIntoView({ behavior: "smooth", block: "start" });
      return card != null;
    };
    if (scroll()) return undefined;
    const retry = setTimeout(scroll, SCROLL_RETRY_MS);
    return () => clearTimeout(retry);
  }, [playingId]);

  const more = cardCount < paragraphs.length;
  useEffect(() => {
    const target = marker.current;
    if (!ready || !more || target === null || typeof IntersectionObserver === "undefined") return undefined;
    const observer = new IntersectionObserver(
      (seen) => {
        if (seen.some((entry) => entry.isIntersecting)) startTransition(() => setCardCount((count) => Math.min(paragraphs.length, count + MORE_CARDS)));
      },
      { root: list.current, rootMargin: "600px" },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [ready, more, paragraphs.length, cardCount]);

  // The cards read the paragraphs through a ref, so their actions stay the same object across renders.
  const latest = useRef(paragraphs);
  latest.current = paragraphs;
  const actions = useMemo<CardActions>(
    () => ({
      generate: (paragraphId, text, speakerId) => {
        if (speakerId === null || !speakerService.getSpeakers().some((speaker) => speaker.id === speakerId)) return;
        const source = latest.current.find((paragraph) => paragraph.id === paragraphId)?.text ?? text;
        void paragraphTextHash(source).then((hash) => generateAudio(paragraphId, text, hash, speakerId));
      },
      updateText: (paragraphId, text) => void updateText(paragraphId, text),
      deleteAudio: (paragraphId) => void deleteAudio(paragraphId),
      split: onSplitParagraph ?? null,
    }),
    [generateAudio, updateText, deleteAudio, onSplitParagraph],
  );
  const pause = useCallback((paragraphId: string, seconds: number | null) => void updatePauseAfter(paragraphId, seconds), [updatePauseAfter]);
  const openInsert = useCallback((paragraphId: string) => setOpenInserts((open) => (open.has(paragraphId) ? open : new Set(open).add(paragraphId))), []);
  const closeInsert = useCallback(
    (paragraphId: string) =>
      setOpenInserts((open) => {
        const next = new Set(open);
        next.delete(paragraphId);
        return next;
      }),
    [],
  );
  const saveInsert = useCallback(
    (paragraphId: string, text: string) => {
      closeInsert(paragraphId);
      onInsertParagraph(paragraphId, text);
    },
    [closeInsert, onInsertParagraph],
  );

  if (paragraphs.length === 0) return <p className="narration-editor__empty">No paragraphs found. Write some text in the Text editor first.</p>;
  if (!ready) return <ViewLoading label="Loading audio data..." />;
  const last = paragraphs.length - 1;
  return (
    <div ref={list} className="narration-editor">
      {narration.error !== null && <Alert variant="error">{narration.error}</Alert>}
      {paragraphs.slice(0, cardCount).map((paragraph, index) => (
        <Fragment key={paragraph.id}>
          <ParagraphCard
            paragraph={paragraph}
            position={index + 1}
            entry={paragraphAudio[paragraph.id]}
            startedHere={narration.generatingIds.has(paragraph.id)}
            playing={playingId === paragraph.id}
            speakers={speakers}
            actions={actions}
          />
          {index < last ? (
            <PauseRow paragraphId={paragraph.id} pauseAfterSecs={paragraphAudio[paragraph.id]?.pauseAfterSecs ?? null} onPause={pause} onInsert={openInsert} />
          ) : (
            <button type="button" className="narration-link narration-editor__insert" onClick={() => openInsert(paragraph.id)}>
              Insert paragraph
            </button>
          )}
          {openInserts.has(paragraph.id) && <NewParagraphCard afterId={paragraph.id} onDiscard={closeInsert} onSave={saveInsert} />}
        </Fragment>
      ))}
      {more && <div ref={marker} className="narration-editor__marker" />}
      <div className="narration-editor__tail" />
    </div>
  );
}
