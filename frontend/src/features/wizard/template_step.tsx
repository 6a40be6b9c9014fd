// The wizard's first step: the template, which also sets the project type, and the structure it
// starts with.
import { PROJECT_TYPES } from "../project/project_types";
import { BLANK_TEMPLATE, previewStructure, TEMPLATES } from "./project_templates";
import { StructurePreview } from "./structure_preview";
import type { ProjectWizardModel } from "./use_project_wizard";
import { WizardIcon } from "./wizard_icons";

export function TemplateStep({ wizard }: { wizard: ProjectWizardModel }) {
  const { state, change, chooseTemplate } = wizard;
  return (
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
                wizard.setStep(2);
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
            <StructurePreview nodes={previewStructure(state.template)} />
          )}
          <p className="wizard-note">You can add, rename, or delete folders and files after creating the project.</p>
        </aside>
      </div>
    </div>
  );
}
