// The dialog that creates a project in four steps. Its draft outlives the dialog.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useNavigate } from "react-router-dom";
import { Alert } from "../../ui/alert";
import { Button } from "../../ui/button";
import { Select, TextArea, TextInput } from "../../ui/field";
import { Switch } from "../../ui/switch";
import { PROJECT_TYPES } from "../project/project_types";
import { createFromWizard } from "./create_project_flow";
import { BLANK_TEMPLATE, previewStructure, TEMPLATES, type StarterNode } from "./project_templates";
import { clearDraft, DESCRIPTION_MAX, NAME_MAX, restoreDraft, saveDraft, type WizardState, DRAFT_KEY } from "./wizard_draft";
import { WizardIcon } from "./wizard_icons";
import { WizardProgress } from "./wizard_progress";
import { canProceed, GENRES, reviewText, STEP_COUNT, STEP_LABELS, TARGET_PRESETS, WRITING_STYLES } from "./wizard_rules";
import "./wizard.css";

function initialState(): WizardState {
  try {
    return restoreDraft(localStorage.getItem(DRAFT_KEY));
  } catch (error) {
    console.error("Failed to load draft:", error);
    return restoreDraft(null);
  }
}

function Preview({ nodes, depth = 0 }: { nodes: readonly StarterNode[]; depth?: number }) {
  return (
    <>
      {nodes.map((node) => (
        <div key={node.name}>
          <div className="wizard-preview__row" style={{ paddingLeft: depth * 20 }}>
            <WizardIcon name={node.children !== undefined ? "folder" : "file"} size={16} />
            {node.name}
          </div>
          {node.children !== undefined && <Preview nodes={node.children} depth={depth + 1} />}
        </div>
      ))}
    </>
  );
}

export function ProjectWizard({ userId, onClose }: { userId: string; onClose: () => void }) {
  const navigate = useNavigate();
  const [state, setState] = useState<WizardState>(initialState);
  const [step, setStep] = useState(1);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const stored = useRef(false);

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

  const change = (update: (current: WizardState) => WizardState) => {
    setError(null);
    setState(update);
  };
  const ai = (patch: Partial<WizardState["aiPreferences"]>) =>
    change((current) => ({ ...current, aiPreferences: { ...current.aiPreferences, ...patch } }));
  const chooseTemplate = (id: string) =>
    change((current) => (id === BLANK_TEMPLATE ? { ...current, template: id } : { ...current, template: id, projectType: id }));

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

  const review = reviewText(state);
  const nameBlank = state.name.trim() === "";

  return createPortal(
    <div
      className="wizard-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !creating) onClose();
      }}
    >
      <div className="wizard" role="dialog" aria-modal="true" aria-label="Create New Project">
        <header className="wizard__head">
          <h2 className="wizard__title font-display">Create New Project</h2>
          <button type="button" className="wizard__close" title="Close (Esc)" aria-label="Close (Esc)" onClick={onClose}>
            ×
          </button>
        </header>
        <WizardProgress step={step} labels={STEP_LABELS} />

        <div className="wizard__body">
          {step === 1 && (
            <div className="wizard-step">
              <h3 className="wizard-step__title">Choose Your Template</h3>
              <p className="wizard-step__sub">Select a template to get started — this also sets your project type</p>
              <div className="wizard-structure">
                <div className="wizard-templates">
                  {TEMPLATES.map((template) => (
                    <button
                      key={template.id}
                      type="button"
                      className={`wizard-option${state.template === template.id ? " wizard-option--chosen" : ""}`}
                      aria-pressed={state.template === template.id}
                      data-template={template.id}
                      onClick={() => chooseTemplate(template.id)}
                      onDoubleClick={() => {
                        chooseTemplate(template.id);
                        setStep(2);
                      }}
                    >
                      <span className="wizard-option__icon">
                        <WizardIcon name={template.id} />
                      </span>
                      <span className="wizard-option__name">{template.name}</span>
                      <span className="wizard-option__text">{template.description}</span>
                    </button>
                  ))}
                  {state.template === BLANK_TEMPLATE && (
                    <div className="wizard-blank-types">
                      <span>Project type for blank project:</span>
                      {PROJECT_TYPES.map((type) => (
                        <button
                          key={type.id}
                          type="button"
                          className={`wizard-chip${state.projectType === type.id ? " wizard-chip--chosen" : ""}`}
                          aria-pressed={state.projectType === type.id}
                          onClick={() => change((current) => ({ ...current, projectType: type.id }))}
                        >
                          {type.label}
                        </button>
                      ))}
                    </div>
                  )}
                  <p className="wizard-tip">Double-click any option to quickly move to the next step</p>
                </div>
                <aside className="wizard-preview" aria-label="Preview">
                  <h4 className="wizard-preview__title">Preview</h4>
                  {state.template === BLANK_TEMPLATE ? (
                    <p className="wizard-note">Empty project (no predefined structure)</p>
                  ) : (
                    <Preview nodes={previewStructure(state.template)} />
                  )}
                  <p className="wizard-note">You can add, rename, or delete folders and files after creating the project.</p>
                </aside>
              </div>
            </div>
          )}

          {step === 2 && (
            <div className="wizard-step">
              <h3 className="wizard-step__title">Project Details</h3>
              <p className="wizard-step__sub">Give your project a name and add some details</p>
              <TextInput
                autoFocus
                label="Project Name"
                required
                placeholder="Enter project name..."
                maxLength={NAME_MAX}
                value={state.name}
                onChange={(event) => {
                  const name = event.target.value.slice(0, NAME_MAX);
                  change((current) => ({ ...current, name }));
                }}
              />
              <span className="ui-field__count wizard-count">{`${state.name.length}/${NAME_MAX}`}</span>
              <TextArea
                label="Description"
                rows={4}
                placeholder="Describe your project..."
                maxLength={DESCRIPTION_MAX}
                showCount
                value={state.description}
                onChange={(event) => {
                  const description = event.target.value.slice(0, DESCRIPTION_MAX);
                  change((current) => ({ ...current, description }));
                }}
              />
              <Select
                label="Genre/Category"
                value={state.genre ?? ""}
                onChange={(event) => {
                  const genre = event.target.value;
                  change(({ genre: _old, ...current }) => (genre === "" ? current : { ...current, genre }));
                }}
              >
                <option value="">Select a genre...</option>
                {GENRES.map((genre) => (
                  <option key={genre} value={genre}>
                    {genre}
                  </option>
                ))}
              </Select>
              <div className="wizard-target">
                <TextInput
                  label="Target Word Count"
                  type="number"
                  min={0}
                  step={1000}
                  placeholder="e.g., 50000 for a novel"
                  value={state.targetWordCount ?? ""}
                  onChange={(event) => {
                    const value = Number.parseInt(event.target.value, 10);
                    change(({ targetWordCount: _old, ...current }) =>
                      Number.isFinite(value) && value >= 0 ? { ...current, targetWordCount: value } : current,
                    );
                  }}
                />
                {state.targetWordCount !== undefined && state.targetWordCount > 0 && (
                  <span className="wizard-target__echo">{`${state.targetWordCount.toLocaleString()} words`}</span>
                )}
                <div className="wizard-target__presets">
                  {TARGET_PRESETS.map((preset) => (
                    <Button
                      key={preset.value}
                      variant="secondary"
                      size="sm"
                      onClick={() => change((current) => ({ ...current, targetWordCount: preset.value }))}
                    >
                      {preset.label}
                    </Button>
                  ))}
                </div>
              </div>
              {nameBlank && <p className="wizard-warning">⚠️ Note: Project name is required to continue</p>}
            </div>
          )}

          {step === 3 && (
            <div className="wizard-step">
              <h3 className="wizard-step__title">Writing &amp; Audio</h3>
              <p className="wizard-step__sub">Configure your writing style and audio narration</p>
              <h4 className="wizard-step__section">Writing Style</h4>
              <div className="wizard-styles">
                {WRITING_STYLES.map((style) => (
                  <button
                    key={style.id}
                    type="button"
                    className={`wizard-option${state.aiPreferences.style === style.id ? " wizard-option--chosen" : ""}`}
                    aria-pressed={state.aiPreferences.style === style.id}
                    onClick={() => ai({ style: style.id })}
                  >
                    <span className="wizard-option__name">{style.name}</span>
                    <span className="wizard-option__text">{style.description}</span>
                  </button>
                ))}
              </div>
              <h4 className="wizard-step__section">Audio Narration</h4>
              <div className="wizard-option wizard-option--row">
                <span>
                  <span className="wizard-option__name">Text-to-Speech</span>
                  <span className="wizard-option__text">Listen to your writing with AI voice narration</span>
                </span>
                <Switch checked={state.aiPreferences.enableTTS} onChange={(enableTTS) => ai({ enableTTS })} />
              </div>
              <p className="wizard-note">You can change these settings anytime in project settings</p>
            </div>
          )}

          {step === 4 && (
            <div className="wizard-step">
              <h3 className="wizard-step__title">Review Your Project</h3>
              <p className="wizard-step__sub">Check everything looks good before creating</p>
              <div className="wizard-review">
                <dl className="wizard-review__box">
                  <h4>Details</h4>
                  <dt>Name</dt>
                  <dd>{state.name}</dd>
                  <dt>Description</dt>
                  <dd>{review.description}</dd>
                  <dt>Genre</dt>
                  <dd>{review.genre}</dd>
                  <dt>Target Word Count</dt>
                  <dd>{review.target}</dd>
                </dl>
                <dl className="wizard-review__box">
                  <h4>Structure</h4>
                  <dt>Type</dt>
                  <dd>{review.type}</dd>
                  <dt>Template</dt>
                  <dd>{review.template}</dd>
                </dl>
                <dl className="wizard-review__box">
                  <h4>Writing &amp; Audio</h4>
                  <dt>Writing Style</dt>
                  <dd>{review.style}</dd>
                  <dt>Text-to-Speech</dt>
                  <dd>{review.tts}</dd>
                </dl>
              </div>
              <div className="wizard-ready">
                <h4>Ready to Create</h4>
                <p>{`Your project "${state.name.trim()}" will be created with the selected configuration. Click "Create Project" to begin!`}</p>
                <p className="wizard-note">Need to change something? Use the "Back" button to edit any step</p>
              </div>
            </div>
          )}

          {error !== null && (
            <div className="wizard-error">
              <Alert variant="error" title="Error">
                {error}
              </Alert>
            </div>
          )}
        </div>

        <footer className="wizard__foot">
          <Button variant="secondary" disabled={step === 1 || creating} onClick={() => setStep((n) => n - 1)}>
            Back
          </Button>
          <span className="wizard__step-count">{`Step ${step} of ${STEP_COUNT}`}</span>
          {step < STEP_COUNT ? (
            <Button disabled={!canProceed(step, state)} onClick={() => setStep((n) => n + 1)}>
              Next
            </Button>
          ) : (
            <Button loading={creating} onClick={() => void create()}>
              {creating ? "Creating..." : "Create Project"}
            </Button>
          )}
        </footer>
      </div>
    </div>,
    document.body,
  );
}
