// Prefix autocomplete: the word being typed before the caret, and how a chosen word
// takes its place.
const MENTION_END = /@[A-Za-z]*$/;
const LETTERS_END = /[A-Za-z]+$/;

/** The run of at least `minLength` ASCII letters ending at the caret, or null. */
export function typedPrefix(textBeforeCaret: string, minLength: number): string | null {
  if (MENTION_END.test(textBeforeCaret)) return null;
  const run = LETTERS_END.exec(textBeforeCaret)?.[0] ?? "";
  return run.length >= Math.max(2, minLength) ? run : null;
}

/** The word as it replaces the typed run: an upper-case first letter stays upper case. */
export function completedWord(typedRun: string, word: string): string {
  const first = typedRun[0];
  const cased = first !== undefined && first >= "A" && first <= "Z" ? word.charAt(0).toUpperCase() + word.slice(1) : word;
  return `${cased} `;
}

export function lettersBeforeCaret(textBeforeCaret: string): string {
  return LETTERS_END.exec(textBeforeCaret)?.[0] ?? "";
}
