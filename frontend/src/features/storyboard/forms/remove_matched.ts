// A diagnostic names the words the compiler objects to; removing them must not leave
// the punctuation of the sentence they sat in behind.
export function removeMatched(text: string, matched: string): string {
  const at = text.indexOf(matched);
  if (matched === "" || at < 0) return text;
  return (text.slice(0, at) + text.slice(at + matched.length))
    .replace(/\s{2,}/g, " ")
    .replace(/ ([,.;])/g, "$1")
    .replace(/,,/g, ",")
    .replace(/^[\s,]+/, "")
    .trimEnd();
}
