// The character classes of Fountain's line rules, the same as the native parser's, so
// that what the editor writes is read back alike by both sides.
const EDGE_SPACE = /^\p{White_Space}+|\p{White_Space}+$/gu;

/** Without Unicode white space at both ends (U+0085 counts, U+FEFF does not). */
export function trimSpace(text: string): string {
  return text.replace(EDGE_SPACE, "");
}

export function isBlank(line: string): boolean {
  return trimSpace(line) === "";
}

/** Not empty and no lower-case letter; "123" passes. */
export function isAllCapitals(text: string): boolean {
  if (text === "") return false;
  for (const char of text) {
    if (char >= "a" && char <= "z") return false;
    if (char > "\u007f" && /\p{Alphabetic}/u.test(char) && !/\p{Uppercase}/u.test(char)) return false;
  }
  return true;
}

export function hasLetter(text: string): boolean {
  return /\p{Alphabetic}/u.test(text);
}

const SCENE_HEADING_PREFIXES = ["INT./EXT", "INT/EXT", "EXT.", "EXT ", "INT.", "INT ", "EST.", "EST ", "I/E.", "I/E "];

/** A trimmed line that, after a blank line, is a scene heading without a leading ".". */
export function readsAsSceneHeading(trimmed: string): boolean {
  const upper = [...trimmed].slice(0, 8).join("").toUpperCase();
  return SCENE_HEADING_PREFIXES.some((prefix) => upper.startsWith(prefix));
}

/** A trimmed line that, after a blank line, is a transition without a leading ">". */
export function readsAsTransition(trimmed: string): boolean {
  return isAllCapitals(trimmed) && trimmed.endsWith("TO:");
}

/** A trimmed line that, after a blank line and over a line of text, is a character cue without "@". */
export function readsAsCharacter(trimmed: string): boolean {
  return isAllCapitals(trimmed) && hasLetter(trimmed);
}
