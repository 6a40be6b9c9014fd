// The counts a document's footer shows: words are the non-empty pieces of its plain text
// split at runs of white space, characters the length of that text.
export interface TextCounts {
  words: number;
  chars: number;
}

export function textCounts(plainText: string): TextCounts {
  return { words: plainText.split(/\s+/u).filter((piece) => piece !== "").length, chars: plainText.length };
}

/** "Auto-saved at {local time}". */
export function savedAt(when: Date): string {
  return `Auto-saved at ${when.toLocaleTimeString()}`;
}
