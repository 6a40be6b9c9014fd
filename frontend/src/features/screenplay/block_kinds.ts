// The screenplay's block kinds and the fixed orders the keys walk through.
export type BlockKind =
  | "sceneHeading"
  | "action"
  | "characterName"
  | "dialogue"
  | "parenthetical"
  | "transition"
  | "section"
  | "synopsis"
  | "titlePage";

/** The order of the title page's fields; Enter walks down it. */
export const TITLE_PAGE_FIELDS = ["title", "credit", "author", "source", "draftDate", "contact"] as const;

/** What Tab (forwards) and Shift-Tab (backwards) turn an empty block into. */
export const TAB_CYCLE: readonly BlockKind[] = ["action", "characterName", "dialogue", "parenthetical", "transition", "sceneHeading"];

/** The block Enter opens after each kind; action and the title page have rules of their own. */
export const NEXT_ON_ENTER: Partial<Record<BlockKind, BlockKind>> = {
  sceneHeading: "action",
  characterName: "dialogue",
  parenthetical: "dialogue",
  dialogue: "action",
  transition: "sceneHeading",
  section: "sceneHeading",
  synopsis: "action",
};

export const EDITOR_PLACEHOLDER = "Start writing... Type / for commands";

const BLOCK_PLACEHOLDERS: Partial<Record<BlockKind, string>> = {
  sceneHeading: "INT./EXT. LOCATION - TIME OF DAY",
  action: "Describe what we see...",
  characterName: "CHARACTER NAME",
  dialogue: "Dialogue...",
  parenthetical: "(direction)",
  transition: "CUT TO:",
  section: "Act / Section",
  synopsis: "Synopsis...",
};

const TITLE_PAGE_PLACEHOLDERS: Record<string, string> = {
  title: "Title",
  credit: "Credit (e.g., Written by)",
  author: "Author",
  source: "Source",
  draftDate: "Draft date",
  contact: "Contact info — Enter for new line, empty line to continue",
};

/** The hint an empty block shows. */
export function placeholderFor(kind: string, field: unknown): string {
  if (kind === "titlePage") return TITLE_PAGE_PLACEHOLDERS[String(field)] ?? "Title page field";
  return BLOCK_PLACEHOLDERS[kind as BlockKind] ?? EDITOR_PLACEHOLDER;
}
