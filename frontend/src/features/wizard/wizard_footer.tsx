// The wizard's footer: Back, the step count, and Next or Create Project on the last step.
import { Button } from "../../ui/button";
import type { ProjectWizardModel } from "./use_project_wizard";
import { canProceed, STEP_COUNT } from "./wizard_rules";

export function WizardFooter({ wizard }: { wizard: ProjectWizardModel }) {
  const { step, creating, setStep } = wizard;
  return (
    <footer className="wizard__foot">
      <Button variant="secondary" disabled={step === 1 || creating} onClick={() => setStep((n) => n - 1)}>
        Back
      </Button>
      <span className="wizard__step-count">{`Step ${step} of ${STEP_COUNT}`}</span>
      {step < STEP_COUNT ? (
        <Button disabled={!canProceed(step, wizard.state)} onClick={() => setStep((n) => n + 1)}>
          Next
        </Button>
      ) : (
        <Button loading={creating} onClick={() => void wizard.create()}>
          {creating ? "Creating..." : "Create Project"}
        </Button>
      )}
    </footer>
  );
}
