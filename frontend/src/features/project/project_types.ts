// The project types a project's settings can hold, in the order every form offers them.
export interface ProjectTypeChoice {
  id: string;
  label: string;
}

export const PROJECT_TYPES: ProjectTypeChoice[] = [
  { id: "novel", label: "Novel" },
  { id: "screenplay", label: "Screenplay" },
  { id: "blog", label: "Blog" },
  { id: "research", label: "Research" },
  { id: "blank", label: "Blank" },
];

/** Narration is off for a settings row that never said otherwise. */
export const ENABLE_TTS_DEFAULT = false;
