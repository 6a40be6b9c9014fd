// The words offered for the letters typed before the caret: the typed prefix in bold,
// the rest of the word after it.
import type { Editor } from "@tiptap/core";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useClickOutside } from "../use_editor_tick";
import { chooseWord, WordAutocomplete, type CaretPoint } from "./word_autocomplete";

interface Offer {
  words: string[];
  prefix: string;
  position: CaretPoint | null;
}

const NOTHING: Offer = { words: [], prefix: "", position: null };

/** The extension, configured to feed the popup, and the popup itself. */
export function useWordAutocomplete() {
  const [offer, setOffer] = useState<Offer>(NOTHING);
  const [highlight, setHighlight] = useState(0);
  const state = useRef({ offer, highlight });
  state.current = { offer, highlight };
  const editorRef = useRef<Editor | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => setHighlight(0), [offer.prefix]);

  const extension = useMemo(
    () =>
      WordAutocomplete.configure({
        minPrefixLength: 3,
        onSuggestionsChange: (words, prefix, position) => setOffer({ words, prefix, position }),
        onKeyNavigation: (direction) => {
          const count = state.current.offer.words.length;
          if (count > 0) setHighlight((index) => (index + direction + count) % count);
        },
        highlighted: () => state.current.offer.words[state.current.highlight] ?? null,
      }),
    [],
  );

  const dismiss = useCallback(() => setOffer(NOTHING), []);
  useClickOutside(listRef, offer.words.length > 0, dismiss);

  const choose = (word: string) => {
    if (editorRef.current !== null) chooseWord(editorRef.current, word);
    dismiss();
  };

  const element =
    offer.words.length === 0 || offer.position === null ? null : (
      <div ref={listRef} className="editor-popup editor-autocomplete" role="listbox" aria-label="Word suggestions" style={{ left: offer.position.left, top: offer.position.top }}>
        {offer.words.map((word, index) => (
          <button
            key={word}
            type="button"
            role="option"
            aria-selected={index === highlight}
            className={`editor-popup__item editor-popup__item--word${index === highlight ? " is-active" : ""}`}
            onMouseEnter={() => setHighlight(index)}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => choose(word)}
          >
            <strong>{word.slice(0, offer.prefix.length)}</strong>
            {word.slice(offer.prefix.length)}
          </button>
        ))}
      </div>
    );

  return { extension, element, editorRef };
}
