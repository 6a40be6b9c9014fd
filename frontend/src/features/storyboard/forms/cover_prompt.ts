// The cover renders from the style bible: the project's look opens the prompt, then
// what is on the cover, then the sentence that keeps lettering off it.
import type { StyleBible } from "../../../bindings/types";

const COVER_SENTENCE = "Cover art: one composed image that stands for the whole story; no text, no title, no lettering, no logo.";

export function coverPrompt(style: Pick<StyleBible, "medium" | "palette" | "light_logic" | "line">, name: string, description: string): string {
  const subject = description.trim() === "" ? name : description;
  return [style.medium, style.palette, style.light_logic, style.line ?? "", subject, COVER_SENTENCE]
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .join(", ");
}
