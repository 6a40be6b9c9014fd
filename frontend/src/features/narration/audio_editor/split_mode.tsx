// Split mode of a paragraph card: split points between the sentences of the document text,
// and a preview of the paragraphs they make.
import { Fragment, useState } from "react";
import { Button } from "../../../ui/button";
import { splitParts, splitSentences } from "./sentence_split";

const PART_COLOURS = ["accent", "amber", "emerald", "violet", "rose"] as const;

export function SplitMode({ text, onCancel, onConfirm }: { text: string; onCancel: () => void; onConfirm: (parts: string[]) => void }) {
  const [points, setPoints] = useState<ReadonlySet<number>>(new Set());
  const sentences = splitSentences(text);
  if (sentences.length < 2) {
    return (
      <div className="narration-split">
        <span className="narration-split__badge">Split mode</span>
        <p>No sentence boundaries detected. Edit the text in Text mode to add punctuation, then try again.</p>
        <div className="narration-split__actions">
          <Button variant="secondary" size="sm" onClick={onCancel}>
            Cancel
          </Button>
        </div>
      </div>
    );
  }
  const toggle = (index: number) =>
    setPoints((current) => {
      const next = new Set(current);
      if (!next.delete(index)) next.add(index);
      return next;
    });
  const parts = splitParts(sentences, points);
  return (
    <div className="narration-split">
      <span className="narration-split__badge">Split mode</span>
      <p className="narration-split__hint">Click between sentences to add split points</p>
      <div className="narration-split__sentences">
        {sentences.map((sentence, index) => (
          <Fragment key={index}>
            <span className="narration-split__sentence">{sentence}</span>
            {index < sentences.length - 1 && (
              <button
                type="button"
                className={`narration-split__point${points.has(index) ? " narration-split__point--set" : ""}`}
                title={points.has(index) ? "Remove split point" : "Add split point"}
                onClick={() => toggle(index)}
              />
            )}
          </Fragment>
        ))}
      </div>
      {points.size > 0 && (
        <div className="narration-split__preview">
          <span>Preview ({parts.length} paragraphs)</span>
          {parts.map((part, index) => (
            <p key={index} className={`narration-split__part narration-split__part--${PART_COLOURS[index % PART_COLOURS.length]}`}>
              {part}
            </p>
          ))}
        </div>
      )}
      <div className="narration-split__actions">
        <Button variant="secondary" size="sm" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" disabled={points.size === 0} onClick={() => onConfirm(parts)}>
          Confirm split
        </Button>
      </div>
    </div>
  );
}
