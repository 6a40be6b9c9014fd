// Sentences of a paragraph, for splitting it in two or more: a sentence ends after ".", "?"
// or "!", with an optional closing double quote, followed by one white-space character.
const SENTENCE_END = /(?<=[.?!]["\u201d]?)\s/u;

export function splitSentences(text: string): string[] {
  const sentences = text
    .split(SENTENCE_END)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  return sentences.length === 0 ? [text] : sentences;
}

export function canSplit(text: string): boolean {
  return splitSentences(text).length > 1;
}

/** The paragraphs a split makes: a new one starts after every sentence whose index is a split point. */
export function splitParts(sentences: readonly string[], points: ReadonlySet<number>): string[] {
  const parts: string[][] = [[]];
  sentences.forEach((sentence, index) => {
    parts[parts.length - 1]?.push(sentence);
    if (points.has(index) && index < sentences.length - 1) parts.push([]);
  });
  return parts.map((part) => part.join(" "));
}
