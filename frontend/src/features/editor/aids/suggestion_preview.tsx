// The inline rewrite suggestion under the toolbar: the word-level difference between
// the selected text and the suggestion, to accept or reject.
import { Spinner } from "../../../ui/spinner";
import { wordDiff } from "./word_diff";

export interface Suggestion {
  original: string;
  suggested: string | null;
  from: number;
  to: number;
}

export function SuggestionPreview({ suggestion, onAccept, onReject }: { suggestion: Suggestion; onAccept: () => void; onReject: () => void }) {
  if (suggestion.suggested === null) {
    return (
      <div className="editor-suggestion" role="status">
        <Spinner size="sm" /> Generating suggestion...
      </div>
    );
  }
  return (
    <div className="editor-suggestion">
      <div className="editor-suggestion__diff">
        {wordDiff(suggestion.original, suggestion.suggested).map((part, index) => (
          <span key={index} className={`editor-suggestion__${part.kind}`}>
            {part.text}
          </span>
        ))}
      </div>
      <div className="editor-suggestion__actions">
        <button type="button" className="editor-toolbar__button" onClick={onReject}>
          Reject
        </button>
        <button type="button" className="editor-toolbar__button editor-toolbar__button--primary" onClick={onAccept}>
          Accept
        </button>
      </div>
    </div>
  );
}
