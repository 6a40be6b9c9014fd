// The `wordAutocomplete` extension: words from the project's word list for the letters
// typed before the caret. Only typing starts a lookup; the popup is told what to show
// and the keys it takes (ArrowUp, ArrowDown, Tab, Escape) are taken before the editor.
import { Extension, type Editor } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { autocompletePrefix } from "../../../bindings/commands";
import { completedWord, lettersBeforeCaret, typedPrefix } from "./word_prefix";

export interface CaretPoint {
  left: number;
  top: number;
}

export interface WordAutocompleteOptions {
  enabled: boolean;
  minPrefixLength: number;
  maxSuggestions: number;
  debounceMs: number;
  onSuggestionsChange: (words: string[], prefix: string, position: CaretPoint | null) => void;
  /** Arrow keys while open: +1 down, -1 up. Tab chooses through `chooseWord`. */
  onKeyNavigation: (direction: 1 | -1) => void;
  /** The highlighted word, asked for when Tab is pressed. */
  highlighted: () => string | null;
}

export const WORD_AUTOCOMPLETE_KEY = new PluginKey("wordAutocomplete");

/** Replaces the letters before the caret with the chosen word and a space. */
export function chooseWord(editor: Editor, word: string): void {
  const { state } = editor;
  const { $from } = state.selection;
  const before = $from.parent.textBetween(0, $from.parentOffset, undefined, "\uFFFC");
  const run = lettersBeforeCaret(before);
  editor
    .chain()
    .focus()
    .insertContentAt({ from: $from.pos - run.length, to: $from.pos }, completedWord(run, word))
    .run();
}

class Lookup {
  readonly #options: WordAutocompleteOptions;
  #timer: ReturnType<typeof setTimeout> | null = null;
  #prefix: string | null = null;
  #open = false;
  #generation = 0;
  typed = false;

  constructor(options: WordAutocompleteOptions) {
    this.#options = options;
  }

  get open(): boolean {
    return this.#open;
  }

  update(view: EditorView): void {
    const prefix = this.#enabled() ? this.#prefixAt(view) : null;
    if (prefix === null) {
      this.dismiss();
      return;
    }
    if (prefix === this.#prefix) return;
    if (!this.typed) {
      this.dismiss();
      return;
    }
    this.#prefix = prefix;
    this.#cancelTimer();
    const generation = ++this.#generation;
    this.#timer = setTimeout(() => void this.#ask(view, prefix, generation), this.#options.debounceMs);
  }

  dismiss(): void {
    const had = this.#open || this.#timer !== null || this.#prefix !== null;
    this.#cancelTimer();
    this.#generation += 1;
    this.#prefix = null;
    this.#open = false;
    if (had) this.#options.onSuggestionsChange([], "", null);
  }

  destroy(): void {
    this.#cancelTimer();
  }

  #enabled(): boolean {
    return this.#options.enabled;
  }

  #prefixAt(view: EditorView): string | null {
    const { selection } = view.state;
    if (!selection.empty) return null;
    const { $from } = selection;
    if ($from.parent.type.name === "titlePage") return null;
    const before = $from.parent.textBetween(0, $from.parentOffset, undefined, "\uFFFC");
    return typedPrefix(before, this.#options.minPrefixLength);
  }

  async #ask(view: EditorView, prefix: string, generation: number): Promise<void> {
    this.#timer = null;
    let words: string[];
    try {
      const result = await autocompletePrefix(prefix, this.#options.maxSuggestions);
      if (result.status === "error") {
        console.error("autocomplete_prefix failed:", result.error);
        return;
      }
      words = result.data;
    } catch (error) {
      console.error("autocomplete_prefix failed:", error);
      return;
    }
    if (generation !== this.#generation || view.isDestroyed) return;
    this.#open = words.length > 0;
    const caret = view.coordsAtPos(view.state.selection.from);
    this.#options.onSuggestionsChange(words, prefix, { left: caret.left, top: caret.bottom + 4 });
  }

  #cancelTimer(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }
}

export const WordAutocomplete = Extension.create<WordAutocompleteOptions>({
  name: "wordAutocomplete",

  addOptions() {
    return {
      enabled: true,
      minPrefixLength: 3,
      maxSuggestions: 6,
      debounceMs: 80,
      onSuggestionsChange: () => {},
      onKeyNavigation: () => {},
      highlighted: () => null,
    };
  },

  addProseMirrorPlugins() {
    const options = this.options;
    const editor = this.editor;
    let lookup: Lookup | null = null;
    return [
      new Plugin({
        key: WORD_AUTOCOMPLETE_KEY,
        view: (view) => {
          lookup = new Lookup(options);
          lookup.update(view);
          return {
            update: (next) => {
              lookup?.update(next);
              // The flag covers the one change that typing made, not the ones after it.
              if (lookup !== null) lookup.typed = false;
            },
            destroy: () => lookup?.destroy(),
          };
        },
        props: {
          handleTextInput: () => {
            if (lookup !== null) lookup.typed = true;
            return false;
          },
          handleKeyDown: (_view, event) => {
            if (lookup === null || !lookup.open) return false;
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              options.onKeyNavigation(event.key === "ArrowDown" ? 1 : -1);
              return true;
            }
            if (event.key === "Tab") {
              const word = options.highlighted();
              if (word !== null) chooseWord(editor, word);
              lookup.dismiss();
              return true;
            }
            if (event.key === "Escape") {
              lookup.dismiss();
              return true;
            }
            return false;
          },
        },
      }),
    ];
  },
});
