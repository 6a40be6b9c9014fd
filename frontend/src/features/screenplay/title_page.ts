// The title page a new screenplay is given: its fields in order, then the section that
// opens the script proper.
import type { JSONContent } from "@tiptap/core";

const CONTACT_LINES = ["www.example.com", "writer@example.com"];

function field(name: string, text: string): JSONContent {
  return { type: "titlePage", attrs: { field: name }, content: text === "" ? [] : [{ type: "text", text }] };
}

/** The draft date as it is written on a title page: "May 2025". */
export function draftDate(now: Date): string {
  return now.toLocaleDateString("en-US", { month: "long", year: "numeric" });
}

export function titlePageBlocks(now: Date): JSONContent[] {
  const contact: JSONContent[] = CONTACT_LINES.flatMap((line, index) => [
    ...(index === 0 ? [] : [{ type: "hardBreak" }]),
    { type: "text", text: line },
  ]);
  return [
    field("title", "Untitled Screenplay"),
    field("credit", "Written by"),
    field("author", ""),
    field("source", ""),
    field("draftDate", draftDate(now)),
    { type: "titlePage", attrs: { field: "contact" }, content: contact },
    { type: "section", attrs: { level: 1 } },
  ];
}
