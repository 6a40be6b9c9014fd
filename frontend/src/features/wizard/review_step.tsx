// The wizard's last step: everything chosen, read back before the project is made.
import type { WizardState } from "./wizard_draft";
import { reviewText } from "./wizard_rules";

export function ReviewStep({ state }: { state: WizardState }) {
  const review = reviewText(state);
  return (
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
  );
}
