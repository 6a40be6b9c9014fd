// One paragraph of the audio editor: its spoken text, its speaker and its clip.
import { memo, useEffect, useRef, useState } from "react";
import type { ParagraphAudio, Speaker } from "../../../bindings/types";
import { AppEvents } from "../../../ipc/app_events";
import { Button } from "../../../ui/button";
import { Menu } from "../../../ui/menu";
import { Modal } from "../../../ui/modal";
import { Spinner } from "../../../ui/spinner";
import { Tooltip } from "../../../ui/tooltip";
import { wordDiff } from "../../editor/aids/word_diff";
import { chosenSpeaker } from "../project_speakers";
import { WaveformPlayer } from "../waveform_player";
import type { DocumentParagraph } from "./document_paragraphs";
import { canSplit } from "./sentence_split";
import { SplitMode } from "./split_mode";

export const WARM_UP_NOTE_MS = 6000;
const TOOLTIP_DELAY_MS = 500;

/** What a card asks of its editor; stable across renders. */
export interface CardActions {
  generate: (paragraphId: string, text: string, speakerId: string | null) => void;
  updateText: (paragraphId: string, text: string | null) => void;
  deleteAudio: (paragraphId: string) => void;
  split: ((paragraphId: string, parts: string[]) => void) | null;
}

export interface ParagraphCardProps {
  paragraph: DocumentParagraph;
  position: number;
  entry: ParagraphAudio | undefined;
  startedHere: boolean;
  playing: boolean;
  speakers: Speaker[];
  actions: CardActions;
}

function Dot({ colour }: { colour: string | null | undefined }) {
  return <span className="narration-dot" style={colour ? { background: colour } : undefined} />;
}

function GeneratingNote() {
  const [long, setLong] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setLong(true), WARM_UP_NOTE_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div className="narration-card__generating">
      <Spinner size="sm" /> Generating audio...
      {long && <p className="narration-card__note">First run warms the voice engine — this can take ~15s.</p>}
    </div>
  );
}

function SpeakerChip({ speakers, chosen, onChoose }: { speakers: Speaker[]; chosen: string | null; onChoose: (id: string) => void }) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLButtonElement>(null);
  const speaker = speakers.find((candidate) => candidate.id === chosen);
  return (
    <>
      <button ref={anchor} type="button" className="narration-chip" onClick={() => setOpen(!open)}>
        {speaker === undefined ? "Select speaker" : <><Dot colour={speaker.color} /> {speaker.name}</>}
      </button>
      <Menu
        anchor={anchor}
        open={open}
        onClose={() => setOpen(false)}
        items={speakers.map((candidate) => ({ label: candidate.name, icon: <Dot colour={candidate.color} />, onSelect: () => onChoose(candidate.id) }))}
      />
    </>
  );
}

function ResetPopup({ cardText, documentText, hasAudio, onCancel, onReset }: { cardText: string; documentText: string; hasAudio: boolean; onCancel: () => void; onReset: () => void }) {
  return (
    <div className="narration-reset" role="dialog">
      <p className="narration-reset__title">Reset to source text {hasAudio && "& Delete Audio"}</p>
      <div className="narration-reset__diff">
        {wordDiff(cardText, documentText).map((part, index) => (
          <span key={index} className={part.kind === "same" ? undefined : `narration-diff--${part.kind}`}>
            {part.text}
          </span>
        ))}
      </div>
      <div className="narration-card__actions">
        <Button variant="secondary" size="sm" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" onClick={onReset}>
          Reset All
        </Button>
      </div>
    </div>
  );
}

export const ParagraphCard = memo(function ParagraphCard({ paragraph, position, entry, startedHere, playing, speakers, actions }: ParagraphCardProps) {
  const override = entry?.overrideText ?? null;
  const entrySpeaker = entry?.speakerId ?? null;
  const [text, setText] = useState(override ?? paragraph.text);
  const [typed, setTyped] = useState(false);
  const [speaker, setSpeaker] = useState<string | null>(() => entrySpeaker ?? speakers[0]?.id ?? null);
  const [splitting, setSplitting] = useState(false);
  const [resetOpen, setResetOpen] = useState(false);
  const [moreOpen, setMoreOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const more = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    setText(override ?? paragraph.text);
  }, [override, paragraph.text]);
  useEffect(() => {
    const ids = speakers.map((candidate) => candidate.id);
    setSpeaker((current) => chosenSpeaker(entrySpeaker, ids, current));
  }, [entrySpeaker, speakers]);

  const status = entry?.status;
  const hasAudio = Boolean(entry?.audioFilePath);
  const speakerName = speakers.find((candidate) => candidate.id === entrySpeaker);
  const leave = () => {
    if (!typed) return;
    setTyped(false);
    if (text !== paragraph.text) actions.updateText(paragraph.id, text);
    else if (override !== null) actions.updateText(paragraph.id, null);
  };
  const reset = () => {
    setResetOpen(false);
    setText(paragraph.text);
    actions.updateText(paragraph.id, null);
    actions.deleteAudio(paragraph.id);
  };
  const split = actions.split;

  return (
    <article className={`narration-card${playing ? " narration-card--playing" : ""}`} data-lane-id={paragraph.id}>
      <header className="narration-card__header">
        <span className="narration-card__title">Paragraph {position}</span>
        {speakerName !== undefined && (
          <span className="narration-card__speaker" title={speakerName.name}>
            <Dot colour={speakerName.color} /> {speakerName.name}
          </span>
        )}
        <span className="narration-card__tools">
          {status === "stale" && (
            <Tooltip content="Source text changed" delay={TOOLTIP_DELAY_MS}>
              <span className="narration-card__stale" aria-label="Source text changed">⚠</span>
            </Tooltip>
          )}
          {status !== "rendering" && !startedHere && split !== null && canSplit(paragraph.text) && (
            <Tooltip content="Split paragraph" delay={TOOLTIP_DELAY_MS}>
              <button type="button" className="narration-icon" aria-label="Split paragraph" onClick={() => setSplitting(true)}>
                ✂
              </button>
            </Tooltip>
          )}
          {text !== paragraph.text && (
            <Tooltip content="Reset text to match source & Delete Audio" delay={TOOLTIP_DELAY_MS}>
              <button type="button" className="narration-icon" aria-label="Reset text to match source & Delete Audio" onClick={() => setResetOpen(!resetOpen)}>
                ↺
              </button>
            </Tooltip>
          )}
        </span>
      </header>
      {resetOpen && <ResetPopup cardText={text} documentText={paragraph.text} hasAudio={hasAudio} onCancel={() => setResetOpen(false)} onReset={reset} />}
      {splitting && split !== null ? (
        <SplitMode
          text={paragraph.text}
          onCancel={() => setSplitting(false)}
          onConfirm={(parts) => {
            split(paragraph.id, parts);
            setSplitting(false);
          }}
        />
      ) : (
        <textarea
          className="narration-card__text"
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setTyped(true);
          }}
          onBlur={leave}
        />
      )}
      <div className="narration-card__status">
        {status === "error" && !startedHere && <p className="narration-card__error">{entry?.errorMessage || "Generation failed"}</p>}
        {(status === "pending" || !hasAudio) && !startedHere &&
          (speakers.length > 0 ? (
            <div className="narration-card__generate">
              <SpeakerChip speakers={speakers} chosen={speaker} onChoose={setSpeaker} />
              <Button size="sm" disabled={speaker === null} onClick={() => actions.generate(paragraph.id, text, speaker)}>
                <span aria-hidden="true">✦</span> Generate Audio
              </Button>
            </div>
          ) : (
            <Button size="sm" variant="secondary" onClick={() => AppEvents.emit("navigate:create-speaker", undefined)}>
              Create New Voice
            </Button>
          ))}
        {(status === "rendering" || startedHere) && <GeneratingNote />}
        {(status === "rendered" || status === "stale") && hasAudio && !startedHere && (
          <div className="narration-card__clip">
            <WaveformPlayer filePath={entry?.audioFilePath ?? null} height={32} disabled={playing} durationSecs={entry?.durationSecs ?? null} />
            {status === "rendered" && (
              <button type="button" className="narration-icon" aria-label="Regenerate" disabled={speaker === null} onClick={() => actions.generate(paragraph.id, text, speaker)}>
                ⟳
              </button>
            )}
            <button ref={more} type="button" className="narration-icon" aria-label="More" onClick={() => setMoreOpen(!moreOpen)}>
              ⋯
            </button>
            <Menu anchor={more} open={moreOpen} align="end" onClose={() => setMoreOpen(false)} items={[{ label: "Delete Audio", onSelect: () => setDeleteOpen(true) }]} />
          </div>
        )}
      </div>
      <Modal open={deleteOpen} onClose={() => setDeleteOpen(false)} title="Delete Audio" size="sm">
        <p>Are you sure you want to delete the audio for this paragraph? This action cannot be undone.</p>
        <div className="narration-card__actions">
          <Button variant="secondary" onClick={() => setDeleteOpen(false)}>
            Cancel
          </Button>
          <Button
            variant="danger"
            onClick={() => {
              setDeleteOpen(false);
              actions.deleteAudio(paragraph.id);
            }}
          >
            Delete
          </Button>
        </div>
      </Modal>
    </article>
  );
});
