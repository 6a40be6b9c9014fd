// The project types a project can have, in the order every picker offers them. The
// wizard's blank-project row and the project settings screen read this one table, so a
// type chosen in one is always shown and editable in the other.
export interface ProjectTypeOption {
  id: string;
  label: string;
}

export const PROJECT_TYPES: readonly ProjectTypeOption[] = [
  { id: "blank", label: "Blank" },
  { id: "novel", label: "Novel" },
  { id: "screenplay", label: "Screenplay" },
  { id: "research", label: "Research" },
  { id: "selfcare", label: "Self-Care" },
  { id: "blog", label: "Blog" },
];

/** The label of a type id, or null for an id outside the table. */
export function projectTypeLabel(id: string | null | undefined): string | null {
  return PROJECT_TYPES.find((type) => type.id === id)?.label ?? null;
}

/** Narration of a project whose settings do not say: off, as the native store keeps it,
 *  wherever a form fills the gap. */
export const ENABLE_TTS_DEFAULT = false;
