// The wizard's edits to its draft, as pure updates of the state.
import { BLANK_TEMPLATE } from "./project_templates";
import { DESCRIPTION_MAX, NAME_MAX, type WizardState } from "./wizard_draft";

export type WizardUpdate = (current: WizardState) => WizardState;

/** A template other than the blank one sets the project type too. */
export const withTemplate =
  (id: string): WizardUpdate =>
  (current) =>
    id === BLANK_TEMPLATE ? { ...current, template: id } : { ...current, template: id, projectType: id };

export const withName = (typed: string): WizardUpdate => {
  const name = typed.slice(0, NAME_MAX);
  return (current) => ({ ...current, name });
};

export const withDescription = (typed: string): WizardUpdate => {
  const description = typed.slice(0, DESCRIPTION_MAX);
  return (current) => ({ ...current, description });
};

/** The empty choice leaves the project without a genre. */
export const withGenre =
  (genre: string): WizardUpdate =>
  ({ genre: _old, ...current }) =>
    genre === "" ? current : { ...current, genre };

/** Text that is not a whole number of zero or more leaves the project without a target. */
export const withTargetText = (typed: string): WizardUpdate => {
  const value = Number.parseInt(typed, 10);
  return ({ targetWordCount: _old, ...current }) => (Number.isFinite(value) && value >= 0 ? { ...current, targetWordCount: value } : current);
};

export const withAiPreferences =
  (patch: Partial<WizardState["aiPreferences"]>): WizardUpdate =>
  (current) => ({ ...current, aiPreferences: { ...current.aiPreferences, ...patch } });
