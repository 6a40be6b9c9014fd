// The wizard's state and its draft in local storage: written after every change,
// merged over the defaults when the wizard opens, removed once the project exists.
export const DRAFT_KEY = "project-wizard-draft";
export const NAME_MAX = 100;
export const DESCRIPTION_MAX = 500;
/** A new project is narrated unless the writer switches it off; the settings forms keep
 *  their own default for a project whose settings do not say. */
const NEW_PROJECT_ENABLE_TTS = true;

export interface AiPreferences {
  enableAutoSuggestions: boolean;
  enableTTS: boolean;
  enableImageGen: boolean;
  style?: string;
}

/** A project that a failed creation left behind, so that trying again finishes it. */
export interface PendingCreation {
  projectId: string;
  name: string;
  template: string;
  /** How many of the template's folders and files already exist. */
  nodesDone: number;
}

export interface WizardState {
  projectType: string;
  name: string;
  description: string;
  genre?: string;
  targetWordCount?: number;
  template: string;
  aiPreferences: AiPreferences;
  pending?: PendingCreation;
}

export function defaultWizardState(): WizardState {
  return {
    projectType: "novel",
    name: "",
    description: "",
    template: "novel",
    aiPreferences: { enableAutoSuggestions: true, enableTTS: NEW_PROJECT_ENABLE_TTS, enableImageGen: false },
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const text = (value: unknown, max?: number): string | undefined =>
  typeof value === "string" ? (max === undefined ? value : value.slice(0, max)) : undefined;

function readPending(value: unknown): PendingCreation | undefined {
  if (!isRecord(value)) return undefined;
  const { projectId, name, template, nodesDone } = value;
  if (typeof projectId !== "string" || typeof name !== "string" || typeof template !== "string") return undefined;
  if (typeof nodesDone !== "number" || !Number.isInteger(nodesDone) || nodesDone < 0) return undefined;
  return { projectId, name, template, nodesDone };
}

/** A stored draft over the defaults, field by field; a value of the wrong kind keeps its default. */
export function restoreDraft(stored: string | null): WizardState {
  const state = defaultWizardState();
  if (stored === null) return state;
  let draft: unknown;
  try {
    draft = JSON.parse(stored);
  } catch (error) {
    console.error("Failed to load draft:", error);
    return state;
  }
  if (!isRecord(draft)) {
    console.error("Failed to load draft:", "not an object");
    return state;
  }
  state.projectType = text(draft.projectType) ?? state.projectType;
  state.name = text(draft.name, NAME_MAX) ?? state.name;
  state.description = text(draft.description, DESCRIPTION_MAX) ?? state.description;
  state.template = text(draft.template) ?? state.template;
  const genre = text(draft.genre);
  if (genre !== undefined && genre !== "") state.genre = genre;
  if (typeof draft.targetWordCount === "number" && Number.isInteger(draft.targetWordCount) && draft.targetWordCount > 0) {
    state.targetWordCount = draft.targetWordCount;
  }
  const ai = isRecord(draft.aiPreferences) ? draft.aiPreferences : {};
  for (const key of ["enableAutoSuggestions", "enableTTS", "enableImageGen"] as const) {
    const value = ai[key];
    if (typeof value === "boolean") state.aiPreferences[key] = value;
  }
  const style = text(ai.style);
  if (style !== undefined) state.aiPreferences.style = style;
  const pending = readPending(draft.pending);
  if (pending !== undefined) state.pending = pending;
  return state;
}

export interface DraftStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function saveDraft(storage: DraftStorage, state: WizardState): void {
  try {
    storage.setItem(DRAFT_KEY, JSON.stringify(state));
  } catch (error) {
    console.error("Failed to save draft:", error);
  }
}

export function clearDraft(storage: DraftStorage): void {
  try {
    storage.removeItem(DRAFT_KEY);
  } catch (error) {
    console.error("Failed to clear draft:", error);
  }
}
