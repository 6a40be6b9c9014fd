// The project wizard's state and actions: the draft, stored after every change; the step; and
// creating the project, which keeps what it already made in the draft when a step fails.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { useNavigate } from "react-router-dom";
import { createFromWizard } from "./create_project_flow";
import { useVoicePreview } from "./use_voice_preview";
import { clearDraft, DRAFT_KEY, restoreDraft, saveDraft, type WizardState } from "./wizard_draft";
import { withAiPreferences, withTemplate, type WizardUpdate } from "./wizard_edits";

export interface ProjectWizardModel {
  state: WizardState;
  step: number;
  error: string | null;
  creating: boolean;
  voice: ReturnType<typeof useVoicePreview>;
  /** Applies an edit to the draft and clears the last error. */
  change: (update: WizardUpdate) => void;
  ai: (patch: Partial<WizardState["aiPreferences"]>) => void;
  chooseTemplate: (id: string) => void;
  setStep: Dispatch<SetStateAction<number>>;
  create: () => Promise<void>;
}

function initialState(): WizardState {
  try {
    return restoreDraft(localStorage.getItem(DRAFT_KEY));
  } catch (error) {
    console.error("Failed to load draft:", error);
    return restoreDraft(null);
  }
}

export function useProjectWizard(userId: string, onClose: () => void): ProjectWizardModel {
  const navigate = useNavigate();
  const [state, setState] = useState<WizardState>(initialState);
  const [step, setStep] = useState(1);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const stored = useRef(false);
  const voice = useVoicePreview();

  // Stored after every change, not on opening, so an untouched wizard leaves no draft.
  useEffect(() => {
    if (!stored.current) {
      stored.current = true;
      return;
    }
    saveDraft(localStorage, state);
  }, [state]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !creating) onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose, creating]);

  const change = (update: WizardUpdate) => {
    setError(null);
    setState(update);
  };

  const create = async () => {
    setCreating(true);
    setError(null);
    let latest = state;
    const outcome = await createFromWizard(state, userId, (pending) => {
      latest = { ...latest, pending };
      saveDraft(localStorage, latest);
    });
    setCreating(false);
    if (!outcome.ok) {
      setState(latest);
      setError(outcome.message);
      return;
    }
    clearDraft(localStorage);
    onClose();
    navigate(`/project/${encodeURIComponent(outcome.projectId)}`);
  };

  return {
    state,
    step,
    error,
    creating,
    voice,
    change,
    ai: (patch) => change(withAiPreferences(patch)),
    chooseTemplate: (id) => change(withTemplate(id)),
    setStep,
    create,
  };
}
