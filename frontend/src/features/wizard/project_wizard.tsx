// The dialog that creates a project in four steps. Its draft outlives the dialog.
import { createPortal } from "react-dom";
import { Alert } from "../../ui/alert";
import { DetailsStep } from "./details_step";
import { ReviewStep } from "./review_step";
import { TemplateStep } from "./template_step";
import { useProjectWizard } from "./use_project_wizard";
import { WizardFooter } from "./wizard_footer";
import { WizardProgress } from "./wizard_progress";
import { STEP_LABELS } from "./wizard_rules";
import { WritingAudioStep } from "./writing_audio_step";
import "./wizard.css";

export function ProjectWizard({ userId, onClose }: { userId: string; onClose: () => void }) {
  const wizard = useProjectWizard(userId, onClose);
  const { step, error, creating } = wizard;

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
          {step === 1 && <TemplateStep wizard={wizard} />}
          {step === 2 && <DetailsStep wizard={wizard} />}
          {step === 3 && <WritingAudioStep wizard={wizard} />}
          {step === 4 && <ReviewStep state={wizard.state} />}

          {error !== null && (
            <div className="wizard-error">
              <Alert variant="error" title="Error">
                {error}
              </Alert>
            </div>
          )}
        </div>

        <WizardFooter wizard={wizard} />
      </div>
    </div>,
    document.body,
  );
}
