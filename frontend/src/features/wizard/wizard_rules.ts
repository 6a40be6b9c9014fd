// What each step asks for, and the texts of the review step.
import { templateById } from "./project_templates";
import type { WizardState } from "./wizard_draft";

export const STEP_LABELS = ["Structure", "Details", "Writing & Audio", "Review"] as const;
export const STEP_COUNT = STEP_LABELS.length;

export const GENRES = [
  "Fiction",
  "Non-Fiction",
  "Fantasy",
  "Science Fiction",
  "Mystery",
  "Thriller",
  "Romance",
  "Horror",
  "Historical",
  "Biography",
  "Self-Help",
  "Technical",
  "Academic",
  "Poetry",
  "Drama",
  "Other",
] as const;

export const TARGET_PRESETS = [
  { label: "50k (Novel)", value: 50000 },
  { label: "100k (Epic)", value: 100000 },
  { label: "10k (Short)", value: 10000 },
] as const;

/** Whether the user may leave step `step` (1-based) forwards. */
export function canProceed(step: number, state: WizardState): boolean {
  if (step === 1) return state.template !== "";
  if (step === 2) return state.name.trim() !== "";
  return true;
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export interface ReviewText {
  description: string;
  genre: string;
  target: string;
  type: string;
  template: string;
  style: string;
  tts: string;
}

export function reviewText(state: WizardState): ReviewText {
  return {
    description: state.description.trim() === "" ? "No description" : state.description,
    genre: state.genre ?? "Not specified",
    target: state.targetWordCount !== undefined ? `${state.targetWordCount.toLocaleString()} words` : "Not set",
    type: templateById(state.projectType)?.name ?? "Unknown",
    template: state.template === "blank" ? "Blank (no initial structure)" : `${capitalised(state.template)} template`,
    style: state.aiPreferences.style !== undefined ? capitalised(state.aiPreferences.style) : "Not set",
    tts: state.aiPreferences.enableTTS ? "Enabled" : "Disabled",
  };
}
