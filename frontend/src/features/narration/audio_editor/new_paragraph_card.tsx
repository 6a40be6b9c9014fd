// A new paragraph typed in the audio editor, to be written into the document after another.
import { memo, useState } from "react";
import { Button } from "../../../ui/button";

export interface NewParagraphCardProps {
  afterId: string;
  onDiscard: (afterId: string) => void;
  onSave: (afterId: string, text: string) => void;
}

export const NewParagraphCard = memo(function NewParagraphCard({ afterId, onDiscard, onSave }: NewParagraphCardProps) {
  const [text, setText] = useState("");
  return (
    <div className="narration-card narration-card--new">
      <header className="narration-card__header">
        <span className="narration-card__title">New paragraph</span>
        <button type="button" className="narration-icon" aria-label="Discard" onClick={() => onDiscard(afterId)}>
          ×
        </button>
      </header>
      <textarea className="narration-card__text" autoFocus placeholder="Type your paragraph text..." value={text} onChange={(event) => setText(event.target.value)} />
      <div className="narration-card__actions">
        <Button size="sm" disabled={text.trim() === ""} onClick={() => onSave(afterId, text.trim())}>
          Save to text
        </Button>
      </div>
    </div>
  );
});
